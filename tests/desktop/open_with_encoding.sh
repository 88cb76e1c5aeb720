#!/usr/bin/env bash
# A wrong guess mended from the keyboard: a few words of Big5 are read as
# GB18030 in the Chinese interface (a close call); Open with "BIG5-HKSCS"
# chosen in its encoding list reads the same file again in Big5.
source "$(dirname "$0")/common.sh"

clipboard_is() {
    [ "$(xclip -selection clipboard -o 2>/dev/null | od -An -c)" = "$(printf "$1" | od -An -c)" ]
}

export LANGUAGE=zh_CN
printf '繁體中文\r\n' | iconv -f UTF-8 -t BIG5 >"$WORK/big5.txt"
start_program "$WORK/big5.txt"
focus_window 'big5.txt - Scrivane' >/dev/null
keys ctrl+a ctrl+c
wait_until 5 "the file read as GB18030 on the clipboard" clipboard_is "$(iconv -f GB18030 -t UTF-8 "$WORK/big5.txt" | sed 's/\r$//')\n"
keys ctrl+o
focus_window '打开' >/dev/null
# The encoding first: the file name's completion list, once shown, takes
# the keys (and passes Return on to the dialog).
keys alt+e
type_text 'big5'
keys alt+n
type_text "$WORK/big5.txt"
keys Return
wait_window_gone '打开'
focus_window 'big5.txt - Scrivane' >/dev/null
keys ctrl+a ctrl+c
wait_until 5 "the file read as Big5 on the clipboard" clipboard_is '繁體中文\n'
choose_exit 'big5.txt - Scrivane'
wait_program_end
