#!/usr/bin/env bash
# The running window carries its icon for the taskbar and the window list,
# and a file whose name is one of Qt's own options (-reverse, -qwindowtitle,
# -platform) opens as a file when it exists or follows "--", instead of
# changing the program.
source "$(dirname "$0")/common.sh"

mkdir -p "$WORK/docs"
cd "$WORK/docs"
printf 'reversed?\n' >-reverse
printf 'titled?\n' >-qwindowtitle

start_program -reverse
main=$(focus_window '-reverse - Scrivane')
has_icon "$main" || fail "the window has no icon"
keys ctrl+End
type_text 'no'
keys ctrl+s
wait_until 10 "the save" has_bytes "$WORK/docs/-reverse" 'reversed?\nno'
choose_exit '-reverse - Scrivane'
wait_program_end

# Qt would take the next argument as the window's title.
start_program -qwindowtitle -reverse
focus_window '-qwindowtitle - Scrivane' >/dev/null
choose_exit '-qwindowtitle - Scrivane'
wait_program_end

# After "--" a name is a file even when it does not exist: the open error
# names it, and Qt's -platform option is not taken from it.
start_program -- -platform
dismiss_open_error_and_exit
grep -q 'platform' "$WORK/program.log" && fail "Qt read the file name as an option"
exit 0
