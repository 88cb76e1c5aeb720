#!/usr/bin/env bash
# Installs what is missing, builds a release build and runs both benchmarks:
# the offscreen one, which times the program's own passes over the text, and
# the window one (scripts/bench-window.sh), which times what the user sees
# against FeatherPad. An hour or more at full size.
#
# Usage: scripts/bench.sh [--quick] [--record]
#   --quick   1 MB documents offscreen, the window documents at 1/64 of their
#             size (unless SCRIVANE_BENCH_SCALE says otherwise)
#   --record  also writes the output to docs/benchmark-latest.txt
# The window benchmark's options come from the environment:
#   SCRIVANE_BENCH_REPEAT (runs of every window scenario, default 1),
#   SCRIVANE_BENCH_SCALE, SCRIVANE_BENCH_DISPLAY (see bench-window.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$root/build-release}"
offscreen=()
record=false
for argument in "$@"; do
  case "$argument" in
    --quick) offscreen=(--quick); export SCRIVANE_BENCH_SCALE="${SCRIVANE_BENCH_SCALE:-0.015625}" ;;
    --record) record=true ;;
    *) echo "usage: $0 [--quick] [--record]" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh" featherpad
BUILD_TYPE=Release "$root/scripts/build.sh" scrivane scrivane-bench

run_both() {
  echo "Scrivane benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  echo "The program's own passes, on the offscreen platform (median of 3 runs):"
  echo
  "$BUILD_DIR/bench/scrivane-bench" "${offscreen[@]}"
  echo
  echo "The real window under Xvfb, against FeatherPad $(dpkg-query -W -f='${Version}' featherpad 2>/dev/null):"
  echo
  "$root/scripts/bench-window.sh" --repeat "${SCRIVANE_BENCH_REPEAT:-1}"
}

if $record; then
  run_both | tee "$root/docs/benchmark-latest.txt"
else
  run_both
fi
