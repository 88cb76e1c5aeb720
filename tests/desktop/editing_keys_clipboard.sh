#!/usr/bin/env bash
# Editing keys in the real window: Ctrl+Backspace and Ctrl+Delete remove a
# word, and text copied from the editor reaches other programs with the
# desktop's LF line breaks; pasted back, it has CR LF again, as the saved
# new document shows.
source "$(dirname "$0")/common.sh"

clipboard_is() {
    [ "$(xclip -selection clipboard -o 2>/dev/null | od -An -c)" = "$(printf "$1" | od -An -c)" ]
}

start_program
focus_window '未命名 - Scrivane' >/dev/null
type_text 'one two three'
keys ctrl+BackSpace Home ctrl+Delete End Return
type_text 'four'
keys ctrl+a ctrl+c
wait_until 5 "the copied text on the clipboard" clipboard_is 'two \nfour'
keys ctrl+End ctrl+v ctrl+s
focus_window '另存为' >/dev/null
type_text "$WORK/keys.txt"
keys Return
focus_window 'keys.txt - Scrivane' >/dev/null
expect_bytes "$WORK/keys.txt" 'two \r\nfourtwo \r\nfour'
choose_exit 'keys.txt - Scrivane'
wait_program_end
