#!/usr/bin/env bash
# Installs what is missing (FeatherPad, the editor compared with), builds a
# release build and measures the real window under a private X server: open,
# keystrokes, scrolling, word wrap, Go To, Replace All, save and joining on a
# 64 MB document and a 16 MB single line, word steps in a 16 MB line of
# Chinese, against FeatherPad for open and Replace All. Slow at full size
# (half an hour or more).
#
# Usage: scripts/bench-window.sh [--repeat N] [--scale F] [--limit SECONDS]
#                               [--only composition|huge|lines|words|encodings]
#                               [--record on|off|both] [--wrap on|off|both] [--no-peer]
#   SCRIVANE_BENCH_SCALE  document size factor (default 1: 64 MB and 16 MB)
#   SCRIVANE_BENCH_DISPLAY  X display number to use, where displays are shared
#                           out; by default the X server picks a free one
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-release}"
# Only the figures go to the standard output.
# uconv (icu-devtools) is a floor of the GB18030 rows.
"$root/scripts/install-deps.sh" featherpad icu-devtools >&2
BUILD_TYPE=Release BUILD_DIR="$build" "$root/scripts/build.sh" scrivane >&2
exec python3 "$root/bench/WindowBench.py" "$@" "$build/scrivane"
