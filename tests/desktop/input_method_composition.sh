#!/usr/bin/env bash
# Typing Chinese through a real input method (ibus with its pinyin engine):
# a click on another line, Ctrl+End or a click on the same line while a
# composition is shown end it where it is shown, and the program goes on.
# The composed text lands where it was composed, never at the caret's new
# place, and the key after the click is typed at the click.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/support/session.sh"

program_alive() {
    kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended during a composition"
}

start_session_bus
start_input_method
printf 'first line\r\nsecond\r\nthird' >"$WORK/im.txt"
start_program "$WORK/im.txt"
window=$(focus_window 'im.txt - Scrivane')

# At the start of the first line; the click far below lands on the last line.
compose nihao
click_at "$window" 300 400
program_alive
keys space
compose nihao
keys ctrl+End
program_alive
# Back to the start; the click lands at the end of the first line.
keys ctrl+Home
compose nihao
click_at "$window" 600 30
program_alive
keys space
keys ctrl+s
wait_until 10 "the document saved" has_bytes "$WORK/im.txt" \
    '你好你好first line \r\nsecond\r\nthird 你好'
choose_exit 'im.txt - Scrivane'
wait_program_end
