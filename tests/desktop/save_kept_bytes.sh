#!/usr/bin/env bash
# A GB18030 file with a stray byte, which the notice at open says is kept,
# is saved as UTF-8 through Save As: the question before the byte is
# written as U+FFFD is answered Cancel (nothing is written, the document
# stays the GB18030 file) and then OK, its default (the new file is what
# iconv makes of the rest, U+FFFD in the byte's place). A later save does
# not ask again; the GB18030 file keeps its byte.
source "$(dirname "$0")/common.sh"

export LANGUAGE=zh_CN
printf '简体中文\r\n第二行\r\n' | iconv -f UTF-8 -t GB18030 >"$WORK/gb.txt"
printf '\xff\r\n' >>"$WORK/gb.txt"
cp "$WORK/gb.txt" "$WORK/original.txt"
start_program "$WORK/gb.txt"
focus_window 'Scrivane' >/dev/null
keys Return
wait_window_gone 'Scrivane'

# Saved as UTF-8 with its line breaks, from the keyboard.
save_as_utf8() {
    focus_window "$1" >/dev/null
    keys alt+f a
    focus_window '另存为' >/dev/null
    keys ctrl+a
    type_text "$WORK/utf8.txt"
    keys alt+e Home Return
    focus_window 'Scrivane' >/dev/null
}

save_as_utf8 'gb.txt - Scrivane'
keys Escape
wait_window_gone 'Scrivane'
focus_window 'gb.txt - Scrivane' >/dev/null
[ ! -e "$WORK/utf8.txt" ] || fail "Cancel wrote the file"

save_as_utf8 'gb.txt - Scrivane'
keys Return
focus_window 'utf8.txt - Scrivane' >/dev/null
{ printf '简体中文\r\n第二行\r\n'; printf '\xef\xbf\xbd\r\n'; } >"$WORK/expected-utf8.txt"
cmp "$WORK/expected-utf8.txt" "$WORK/utf8.txt" || fail "Save As wrote other bytes than iconv and U+FFFD"

keys ctrl+End
type_text 'x'
keys ctrl+s
expect_no_box "the next save asked again"
printf 'x' >>"$WORK/expected-utf8.txt"
cmp "$WORK/expected-utf8.txt" "$WORK/utf8.txt" || fail "the next save wrote other bytes"
cmp "$WORK/original.txt" "$WORK/gb.txt" || fail "the GB18030 file changed"
choose_exit 'utf8.txt - Scrivane'
wait_program_end
