#!/usr/bin/env bash
# Editing keys in the real window: Ctrl+Backspace and Ctrl+Delete remove a
# word, and text copied from the editor reaches other programs with the
# desktop's LF line breaks; pasted back, it has CR LF again, as the saved
# new document shows. Text selected with Shift is the X primary selection,
# and stays so when a tool then changes the whole document.
source "$(dirname "$0")/common.sh"

selection_is() {
    [ "$(xclip -selection "$1" -o 2>/dev/null | od -An -c)" = "$(printf "$2" | od -An -c)" ]
}

start_program
focus_window '未命名 - Scrivane' >/dev/null
type_text 'one two three'
keys ctrl+BackSpace Home ctrl+Delete End Return
type_text 'four'
keys ctrl+a ctrl+c
wait_until 5 "the copied text on the clipboard" selection_is clipboard 'two \nfour'
keys ctrl+End ctrl+v shift+Home
wait_until 5 "the selected text as the primary selection" selection_is primary 'four'
keys alt+5
wait_until 5 "the primary selection after the tool" selection_is primary 'four'
keys ctrl+z ctrl+s
focus_window '另存为' >/dev/null
type_text "$WORK/keys.txt"
keys Return
focus_window 'keys.txt - Scrivane' >/dev/null
expect_bytes "$WORK/keys.txt" 'two \r\nfourtwo \r\nfour'
choose_exit 'keys.txt - Scrivane'
wait_program_end
