#!/usr/bin/env bash
# A screen reader listening for text changes, as Orca does, over a real
# AT-SPI bus: the program survives opening a file, New, Open, and Select All
# followed by typing, Delete or Backspace, and reports each change (typing,
# Backspace and Delete too) with its real offset and text; Shift+Left
# reports the selection. Asked for the
# word, sentence, line and character in Chinese text, it answers at once.
# Text inserted by an assistive tool is typed in as the user's own: heard,
# and undone by Ctrl+Z. One attribute run covers the whole text.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/support/session.sh"
source "$(dirname "$0")/support/screen_reader.sh"

expect_heard() {
    wait_until 10 "the event \"$1\"" heard "$1"
}

program_alive() {
    kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended after $1"
}

start_screen_reader_listener

printf '%s\r\n%s' '中文的文本。第二句话' 'second line' >"$WORK/zh.txt"
start_program "$WORK/zh.txt"
focus_window 'zh.txt - Scrivane' >/dev/null
program_alive "opening a file"

# The word at the start of Chinese text: Qt's own search never returned.
timeout 60 /usr/bin/python3 -W ignore "$CLIENT" ask 0 >"$WORK/answers.txt" 2>&1 ||
    { cat "$WORK/answers.txt" >&2; fail "no answers"; }
expect_answer() {
    grep -q "^$1 " "$WORK/answers.txt" || { cat "$WORK/answers.txt" >&2; fail "expected the answer $1"; }
}
expect_answer 'WORD_START 0 2 中文'
expect_answer 'SENTENCE_START 0 6 中文的文本。'
expect_answer 'LINE_START 0 12 中文的文本。第二句话\\r\\n'
expect_answer 'CHAR 0 1 中'
# One attribute run covers the whole text; the extents of a range reaching
# far beyond the text are those of the text.
timeout 60 /usr/bin/python3 -W ignore "$CLIENT" runs 3 0 1000000 >"$WORK/answers.txt" 2>&1 ||
    { cat "$WORK/answers.txt" >&2; fail "no attribute run or extents"; }
expect_answer 'RUN 0 23'
grep -q '^EXTENTS [1-9][0-9]* [1-9][0-9]* ' "$WORK/answers.txt" || { cat "$WORK/answers.txt" >&2; fail "no extents"; }

keys ctrl+End
type_text 'ab'
expect_heard 'object:text-changed:insert 24 1 b'
keys BackSpace Left Delete
expect_heard 'object:text-changed:delete 24 1 b'
expect_heard 'object:text-changed:delete 23 1 a'
type_text 'ab'
keys shift+Left
expect_heard 'object:text-selection-changed 0 0 '
keys ctrl+a
type_text 'x'
program_alive "Select All and typing"
expect_heard 'object:text-changed:delete 0 25 中文的文本。第二句话\r\nsecond lineab'
expect_heard 'object:text-changed:insert 0 1 x'
keys ctrl+a Delete
program_alive "Select All and Delete"
expect_heard 'object:text-changed:delete 0 1 x'
type_text 'yz'
keys ctrl+a BackSpace
program_alive "Select All and Backspace"
expect_heard 'object:text-changed:delete 0 2 yz'
type_text 'new'
keys ctrl+n
focus_window 'Scrivane' >/dev/null
keys alt+n
focus_window '未命名 - Scrivane' >/dev/null
program_alive "New"
expect_heard 'object:text-changed:delete 0 3 new'
keys ctrl+o
focus_window '打开' >/dev/null
type_text "$WORK/zh.txt"
keys Return
focus_window 'zh.txt - Scrivane' >/dev/null
program_alive "Open"
expect_heard 'object:text-changed:insert 0 23 中文的文本。第二句话\r\nsecond line'

timeout 60 /usr/bin/python3 -W ignore "$CLIENT" insert 6 '听写' 2>"$WORK/insert.log" ||
    { cat "$WORK/insert.log" >&2; fail "the insertion through the editable text"; }
expect_heard 'object:text-changed:insert 6 2 听写'
focus_window 'zh.txt - Scrivane' >/dev/null
keys ctrl+z
expect_heard 'object:text-changed:delete 6 2 听写'
choose_exit 'zh.txt - Scrivane'
focus_window 'Scrivane' >/dev/null
keys alt+n
wait_program_end
