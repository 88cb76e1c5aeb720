#!/usr/bin/env bash
# The candidate window of the input method (fcitx5 with its pinyin engine
# and its own panel) stays at the caret when the program's window is moved
# during a composition: it moves with the window.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/support/session.sh"

candidate_window() {
    xdotool search --onlyvisible --classname fcitx 2>/dev/null | head -n 1
}

has_candidate_window() {
    [ -n "$(candidate_window)" ]
}

# The candidate window's place less the program window's, as "x y".
candidate_offset() {
    local candidate_x candidate_y
    eval "$(xdotool getwindowgeometry --shell "$(candidate_window)")"
    candidate_x=$X candidate_y=$Y
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "$((candidate_x - X)) $((candidate_y - Y))"
}

candidate_offset_is() {
    [ "$(candidate_offset)" = "$1" ]
}

start_session_bus
start_fcitx5 panel
start_window_manager
printf 'first line\r\nsecond' >"$WORK/im.txt"
start_program "$WORK/im.txt"
window=$(focus_window 'im.txt - Scrivane')
activate_fcitx5
keys ctrl+End
compose nihao
wait_until 10 "the candidate window" has_candidate_window
offset=$(candidate_offset)
xdotool windowmove "$window" 400 300
wait_until 10 "the candidate window at the caret after the move" candidate_offset_is "$offset"
keys space ctrl+s
wait_until 10 "the document saved" has_bytes "$WORK/im.txt" 'first line\r\nsecond你好'
choose_exit 'im.txt - Scrivane'
wait_program_end
