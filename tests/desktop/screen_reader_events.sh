#!/usr/bin/env bash
# A screen reader listening for text changes, as Orca does, over a real
# AT-SPI bus: the program survives opening a file, New, Open, and Select All
# followed by typing, Delete or Backspace, and reports each change (typing,
# Backspace and Delete too) with its real offset and text; Shift+Left
# reports the selection. Asked for the
# word, sentence, line and character in Chinese text, it answers at once.
# Text inserted by an assistive tool is typed in as the user's own: heard,
# and undone by Ctrl+Z. One attribute run covers the whole text. Offsets
# and texts count characters (code points) with each line break one "\n",
# as Orca does: the text told by the events is the text, after typing,
# pasting, undoing and a tool; a copy through the screen reader puts LF on
# the clipboard.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/support/session.sh"
source "$(dirname "$0")/support/screen_reader.sh"

clipboard_is() {
    [ "$(xclip -selection clipboard -o 2>/dev/null | od -An -c)" = "$(printf "$1" | od -An -c)" ]
}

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
expect_answer 'LINE_START 0 11 中文的文本。第二句话\\n'
expect_answer 'CHAR 0 1 中'
# One attribute run covers the whole text; the extents of a range reaching
# far beyond the text are those of the text.
timeout 60 /usr/bin/python3 -W ignore "$CLIENT" runs 3 0 1000000 >"$WORK/answers.txt" 2>&1 ||
    { cat "$WORK/answers.txt" >&2; fail "no attribute run or extents"; }
expect_answer 'RUN 0 22'
grep -q '^EXTENTS [1-9][0-9]* [1-9][0-9]* ' "$WORK/answers.txt" || { cat "$WORK/answers.txt" >&2; fail "no extents"; }

keys ctrl+End
type_text 'ab'
expect_heard 'object:text-changed:insert 23 1 b'
keys BackSpace Left Delete
expect_heard 'object:text-changed:delete 23 1 b'
expect_heard 'object:text-changed:delete 22 1 a'
type_text 'ab'
keys shift+Left
expect_heard 'object:text-selection-changed 0 0 '
keys ctrl+a
type_text 'x'
program_alive "Select All and typing"
expect_heard 'object:text-changed:delete 0 24 中文的文本。第二句话\nsecond lineab'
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
expect_heard 'object:text-changed:insert 0 22 中文的文本。第二句话\nsecond line'

timeout 60 /usr/bin/python3 -W ignore "$CLIENT" insert 6 '听写' 2>"$WORK/insert.log" ||
    { cat "$WORK/insert.log" >&2; fail "the insertion through the editable text"; }
expect_heard 'object:text-changed:insert 6 2 听写'
focus_window 'zh.txt - Scrivane' >/dev/null
keys ctrl+z
expect_heard 'object:text-changed:delete 6 2 听写'

mirror_is_text() {
    timeout 60 /usr/bin/python3 -W ignore "$CLIENT" text "$WORK/told.txt" >"$WORK/count.txt" 2>&1 &&
        cmp -s "$WORK/told.txt" "$WORK/events.log.mirror"
}
expect_mirror_is_text() {
    wait_until 10 "the text told by the events after $1" mirror_is_text ||
        fail "the events told $(od -c "$WORK/events.log.mirror" | head -5) after $1"
}
expect_mirror_is_text "Open and an assistive tool's edit"
# A line break, an emoji and an Extension B ideograph pasted at the end.
printf '\n\360\237\230\200x\360\240\200\200' | xclip -selection clipboard
keys ctrl+End ctrl+v
expect_mirror_is_text "a paste"
[ "$(cat "$WORK/count.txt")" = 26 ] || fail "the character count is $(cat "$WORK/count.txt"), not 26"
[ "$(timeout 60 /usr/bin/python3 -W ignore "$CLIENT" read 21 26)" = "$(printf 'e\\n\360\237\230\200x\360\240\200\200')" ] ||
    fail "the text around the emoji: $(timeout 60 /usr/bin/python3 -W ignore "$CLIENT" read 21 26)"
keys BackSpace
expect_heard 'object:text-changed:delete 25 2 𠀀'
expect_mirror_is_text "Backspace over an Extension B ideograph"
keys ctrl+z
expect_mirror_is_text "its undo"
keys alt+t c i Return
expect_mirror_is_text "a tool"
keys ctrl+z
expect_mirror_is_text "the tool's undo"
timeout 60 /usr/bin/python3 -W ignore "$CLIENT" copy 9 13 || fail "the copy through the editable text"
wait_until 10 "the copy with LF" clipboard_is '话\nse'
choose_exit 'zh.txt - Scrivane'
focus_window 'Scrivane' >/dev/null
keys alt+n
wait_program_end
