#!/usr/bin/env bash
# A GB18030 file with Windows line breaks is converted to UTF-8 with Unix
# line breaks by one Save As, its choices made from the keyboard: the new
# file is what iconv makes of the old one with LF breaks.
source "$(dirname "$0")/common.sh"

export LANGUAGE=zh_CN
printf '简体中文\r\n第二行 ¥\r\n' | iconv -f UTF-8 -t GB18030 >"$WORK/gb.txt"
start_program "$WORK/gb.txt"
focus_window 'gb.txt - Scrivane' >/dev/null
keys alt+f a
focus_window '另存为' >/dev/null
keys ctrl+a
type_text "$WORK/utf8.txt"
# UTF-8 is the first encoding offered, Unix (LF) the second line break.
keys alt+e Home alt+b Home Down Return
focus_window 'utf8.txt - Scrivane' >/dev/null
iconv -f GB18030 -t UTF-8 "$WORK/gb.txt" | sed 's/\r$//' >"$WORK/expected-utf8.txt"
cmp "$WORK/expected-utf8.txt" "$WORK/utf8.txt" || fail "Save As wrote other bytes than iconv"
choose_exit 'utf8.txt - Scrivane'
wait_program_end
