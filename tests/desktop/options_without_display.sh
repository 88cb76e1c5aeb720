#!/usr/bin/env bash
# --help and --version print and end with status 0, and an unknown option
# gives a one-line error and status 2, all without a display: nothing may
# try to reach an X server. The usage and the error follow the interface
# language.
set -euo pipefail
program=$1
output=$2
mkdir -p "$output"
cd "$output"
rm -f ./-known

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs the program without any display; sets out, err and status.
run() {
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LANG=C.UTF-8 "$@" >stdout 2>stderr || status=$?
    out=$(cat stdout)
    err=$(cat stderr)
}

expect() {
    local what=$1 wantedStatus=$2
    [ "$status" -eq "$wantedStatus" ] || fail "$what: status $status, not $wantedStatus; stderr: $err"
}

run LANGUAGE=en_US "$program" --help
expect "--help" 0
[[ $out == 'Usage: scrivane [OPTION]... [--] [FILE]'* ]] || fail "--help printed: $out"
[[ $out == *--version* ]] || fail "--help does not name --version: $out"
[ -z "$err" ] || fail "--help wrote an error: $err"

run LANGUAGE=zh_CN "$program" --help
expect "--help in Chinese" 0
[[ $out == '用法：scrivane [选项] [--] [文件]'* ]] || fail "--help in Chinese printed: $out"

run LANGUAGE=zh_CN "$program" --version
expect "--version" 0
[ "$out" = "Scrivane ${SCRIVANE_VERSION:?}" ] || fail "--version printed: $out"

# Qt's own options before it change nothing.
run LANGUAGE=en_US "$program" -style fusion --version
expect "--version after a Qt option" 0

# shellcheck disable=SC1111  # the Chinese message's own quotation marks
cases=(
    "en_US|-x|scrivane: unknown option '-x' (see scrivane --help)"
    "en_US|--no-such-option|scrivane: unknown option '--no-such-option' (see scrivane --help)"
    "zh_CN|-q|scrivane：未知选项“-q”（参见 scrivane --help）"
)
for case in "${cases[@]}"; do
    IFS='|' read -r language option message <<<"$case"
    run LANGUAGE="$language" "$program" "$option" notes.txt
    expect "$option" 2
    [ "$err" = "$message" ] || fail "$option gave: $err"
    [ -z "$out" ] || fail "$option printed: $out"
done

# After "--", and as the name of an existing file, an option is a file: the
# program goes on to start its window, which fails without a display.
run "$program" -- --help
[ "$status" -ne 0 ] && [ "$status" -ne 2 ] && [ -z "$out" ] || fail "-- --help was not taken as a file: $status $out"
: >./-known
run "$program" -known
[ "$status" -ne 0 ] && [ "$status" -ne 2 ] || fail "an existing file named -known was taken as an option: $err"
rm -f ./-known
echo "options answered without a display"
