#!/usr/bin/env bash
# Alt+F4 while a word is being composed (ibus with its pinyin engine, under
# a window manager): the word is committed before the unsaved-changes
# question, which comes up although the document was unchanged before, and
# Yes saves it with the word.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/support/session.sh"

start_session_bus
start_input_method
start_window_manager
printf 'first line' >"$WORK/close.txt"
start_program "$WORK/close.txt"
focus_window 'close.txt - Scrivane' >/dev/null
compose nihao
keys alt+F4
focus_window 'Scrivane' >/dev/null
keys Return
wait_until 10 "the document saved" has_bytes "$WORK/close.txt" '你好first line'
wait_program_end
