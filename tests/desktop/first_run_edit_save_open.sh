#!/usr/bin/env bash
# A first run: the user types a text, upper-cases it with a Tools shortcut,
# saves it through the Save dialog, opens another file through the Open
# dialog and edits it; at the close the user first cancels, then accepts
# saving the changes. The settings land beside the executable.
source "$(dirname "$0")/common.sh"

start_program
focus_window '未命名 - Scrivane' >/dev/null
type_text 'hello world'
keys Return
type_text 'second line'
keys ctrl+u ctrl+s
# The Chinese interface gets Qt's dialogs in Chinese too.
focus_window '另存为' >/dev/null
type_text "$WORK/first.txt"
keys Return
focus_window 'first.txt - Scrivane' >/dev/null
# A new document is saved in the locale's code page, UTF-8, without a
# signature.
expect_bytes "$WORK/first.txt" 'HELLO WORLD\r\nSECOND LINE'

# Typed text stays ASCII: xdotool types other characters through a keyboard
# mapping it changes on the fly, which the program may read too late.
printf '\xff\xfeo\0n\0e\0 \0\0\x4e\n\0' >"$WORK/second.txt"
keys ctrl+o
focus_window '打开' >/dev/null
type_text "$WORK/second.txt"
keys Return
main=$(focus_window 'second.txt - Scrivane')
keys ctrl+End
type_text 'two'
window_placement "$main"
[ "$PLACEMENT_WIDTH,$PLACEMENT_LEFT,$PLACEMENT_TOP" = \
    "742,$(((1280 - PLACEMENT_WIDTH) / 2)),$(((1024 - PLACEMENT_HEIGHT) / 2))" ] ||
    fail "a first run shows the window at $PLACEMENT_LEFT,$PLACEMENT_TOP, width $PLACEMENT_WIDTH"

choose_exit 'second.txt - Scrivane'
focus_window 'Scrivane' >/dev/null
keys Escape
wait_window_gone 'Scrivane'
program_ended && fail "the program ended although the close was cancelled"
# The settings are written before the question, also when the close is then
# cancelled: a first run centres the window, with word wrap on.
expect_settings "$WORK/bin/Scrivane.ini" '宋体' 10 0 1 "$WORK/second.txt" "$WORK/first.txt"

choose_exit 'second.txt - Scrivane'
focus_window 'Scrivane' >/dev/null
keys alt+y
wait_program_end
# Saved in the encoding it was loaded in, with the LF line breaks it had.
expect_bytes "$WORK/second.txt" '\xff\xfeo\0n\0e\0 \0\0\x4e\n\0t\0w\0o\0'
expect_settings "$WORK/bin/Scrivane.ini" '宋体' 10 0 1 "$WORK/second.txt" "$WORK/first.txt"
