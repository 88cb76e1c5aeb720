#!/usr/bin/env bash
# Installs what is missing, builds and runs the benchmark (a few minutes;
# pass --quick for the 1 MB documents only).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
BUILD_TYPE=Release BUILD_DIR="${BUILD_DIR:-$root/build-release}" "$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build-release}/bench/scrivane-bench" "$@"
