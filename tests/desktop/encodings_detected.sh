#!/usr/bin/env bash
# Files without a signature as Windows users have them: UTF-16 LE and BE are
# recognised by their zero bytes and show their text, and a save after an
# edit that was undone writes every byte back as it was; a GBK file opened in
# an English interface shows its Chinese, also with a stray byte in it.
source "$(dirname "$0")/common.sh"

clipboard_is() {
    [ "$(xclip -selection clipboard -o 2>/dev/null | od -An -c)" = "$(printf "$1" | od -An -c)" ]
}

# Opens the file, checks the text it shows (copied, so with LF breaks),
# types and deletes a letter, saves and leaves.
open_check_and_save() {
    local file=$1 shown=$2
    start_program "$WORK/$file"
    focus_window "$file - Scrivane" >/dev/null
    keys ctrl+a ctrl+c
    wait_until 5 "the text of $file on the clipboard" clipboard_is "$shown"
    keys ctrl+End
    type_text 'x'
    keys BackSpace ctrl+s
    sleep 1
    choose_exit "$file - Scrivane"
    wait_program_end
}

export LANGUAGE=en_US
utf16le='h\0e\0l\0l\0o\0\r\0\n\0\x2d\x4e\x87\x65\r\0\n\0'
utf16be='\0h\0e\0l\0l\0o\0\r\0\n\x4e\x2d\x65\x87\0\r\0\n'
printf "$utf16le" >"$WORK/le.txt"
printf "$utf16be" >"$WORK/be.txt"
open_check_and_save le.txt 'hello\n中文\n'
expect_bytes "$WORK/le.txt" "$utf16le"
open_check_and_save be.txt 'hello\n中文\n'
expect_bytes "$WORK/be.txt" "$utf16be"

# GBK: the code page is found from the text, not from the interface language.
chinese='第一章 山路\n这个周末天气很好，我和几个朋友一起去了城外的山上。\n'
printf "$chinese" | iconv -f UTF-8 -t GBK >"$WORK/gbk.txt"
cp "$WORK/gbk.txt" "$WORK/gbk-original.txt"
open_check_and_save gbk.txt "$chinese"
cmp -s "$WORK/gbk.txt" "$WORK/gbk-original.txt" || fail "the GBK file changed"

# A damaged GBK file, one stray byte amid its Chinese: still read as GBK
# (the user is told of the byte), and saved back byte for byte, the stray
# byte too.
{ head -c 20 "$WORK/gbk-original.txt"; printf '\377'; tail -c +21 "$WORK/gbk-original.txt"; } >"$WORK/damaged.txt"
cp "$WORK/damaged.txt" "$WORK/damaged-original.txt"
clipboard_holds() {
    xclip -selection clipboard -o 2>/dev/null | grep -qF "$1"
}
start_program "$WORK/damaged.txt"
# The notice that a byte cannot be read comes first.
focus_window 'Scrivane' >/dev/null
keys Return
wait_window_gone 'Scrivane'
focus_window "damaged.txt - Scrivane" >/dev/null
keys ctrl+a ctrl+c
wait_until 5 "the Chinese of the damaged file on the clipboard" clipboard_holds '天气很好'
keys ctrl+End
type_text 'x'
keys BackSpace ctrl+s
sleep 1
choose_exit "damaged.txt - Scrivane"
wait_program_end
cmp -s "$WORK/damaged.txt" "$WORK/damaged-original.txt" || fail "the damaged GBK file changed"
