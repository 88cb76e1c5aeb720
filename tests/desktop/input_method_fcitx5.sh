#!/usr/bin/env bash
# Typing through fcitx5, the input method most Chinese Linux users have,
# with its pinyin engine (it shows the pinyin, "ni hao", while composing): a
# click or a caret key ends a composition where it is shown, exactly once
# (fcitx5 commits the text it shows when reset), Space picks the candidate,
# and Alt+F4 during a composition in a saved document asks about the
# composed text and saves it.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/support/session.sh"

start_session_bus
start_fcitx5
start_window_manager
printf 'first line\r\nsecond\r\nthird' >"$WORK/im.txt"
start_program "$WORK/im.txt"
window=$(focus_window 'im.txt - Scrivane')
activate_fcitx5

# At the start of the first line; the click far below lands on the last line.
compose nihao
click_at "$window" 300 400
keys space
compose shijie
keys ctrl+End
# Back to the start; the click lands at the end of the first line.
keys ctrl+Home
compose zhongwen
click_at "$window" 600 30
keys space
compose nihao
keys space ctrl+s
wait_until 10 "the document saved" has_bytes "$WORK/im.txt" \
    'zhong wenni haofirst line 你好\r\nsecond\r\nthird shi jie'
compose nihao
keys alt+F4
focus_window 'Scrivane' >/dev/null
keys Return
wait_until 10 "the document saved at the close" has_bytes "$WORK/im.txt" \
    'zhong wenni haofirst line 你好ni hao\r\nsecond\r\nthird shi jie'
wait_program_end
