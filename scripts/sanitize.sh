#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $ASAN_BUILD_DIR) and runs the test suite under ctest (all
# but the window tests).
# Any report of either sanitizer fails the test that shows it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ASAN_BUILD_DIR:-$root/build-asan}"
"$root/scripts/install-deps.sh"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Qt and its plugins are not built with the sanitizers and keep some memory
# until exit on purpose: leaks are not checked. A request for more memory than
# there is fails as it does without the sanitizer (Qt copes with a null
# result, e.g. for the image of a window stored as huge).
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The window tests run the program on the real X libraries, which are not
# built with the sanitizers and trip the string interceptors; they ran in the
# ordinary build, so here they are left out.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600 -LE desktop
