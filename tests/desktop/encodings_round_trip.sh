#!/usr/bin/env bash
# Files in legacy code pages as users have them: a Western (CP1252) file
# with Chinese pasted into it asks before saving and is saved as UTF-8 on the
# default answer; GB18030 and Big5-HKSCS files, with codes glibc cannot read
# and a stray byte, come back byte for byte after an edit; a save killed at
# any moment leaves no temporary file that lives on.
source "$(dirname "$0")/common.sh"



# English interface: the legacy code page is CP1252.
export LANGUAGE=en_US
printf 'caf\xe9\n' >"$WORK/western.txt"
start_program "$WORK/western.txt"
focus_window 'western.txt - Scrivane' >/dev/null
printf '中文' | xclip -selection clipboard
keys ctrl+End ctrl+v ctrl+s
focus_window 'Scrivane' >/dev/null
keys Return
wait_window_gone 'Scrivane'
expect_bytes "$WORK/western.txt" 'caf\xc3\xa9\n\xe4\xb8\xad\xe6\x96\x87'
choose_exit 'western.txt - Scrivane'
wait_program_end

# Simplified Chinese: GB18030 with four-byte codes glibc refuses (84318236,
# 82359037) and a supplementary character in both its codes.
export LANGUAGE=zh_CN
printf '\xd6\xd0\xce\xc4\n\x84\x31\x82\x36\x82\x35\x90\x37\n\xfe\x51\x95\x32\x90\x31' >"$WORK/gb.txt"
start_program "$WORK/gb.txt"
focus_window 'gb.txt - Scrivane' >/dev/null
keys ctrl+End
type_text 'x'
keys ctrl+s
sleep 1
expect_bytes "$WORK/gb.txt" '\xd6\xd0\xce\xc4\n\x84\x31\x82\x36\x82\x35\x90\x37\n\xfe\x51\x95\x32\x90\x31x'
choose_exit 'gb.txt - Scrivane'
wait_program_end

# Traditional Chinese: Big5 with a Hong Kong character (9DEF) and a stray
# byte, which the notice at open says will be kept.
export LANGUAGE=zh_TW
printf '\xc1\x63\xc5\xe9\x9d\xef\xff\r\n' >"$WORK/big5.txt"
start_program "$WORK/big5.txt"
focus_window 'Scrivane' >/dev/null
keys Return
main=$(focus_window 'big5.txt - Scrivane')
keys ctrl+Home
type_text 'y'
keys ctrl+s
sleep 1
expect_bytes "$WORK/big5.txt" 'y\xc1\x63\xc5\xe9\x9d\xef\xff\r\n'
choose_exit 'big5.txt - Scrivane'
wait_program_end

# Saves killed at moments spread over their course: no temporary file lives
# on once the next save has run, and the file holds the old or the new text.
export LANGUAGE=en_US
head -c 30000000 /dev/zero | tr '\0' 'a' >"$WORK/big.txt"
for delay in 0.05 0.2 0.4 0.8; do
    start_program "$WORK/big.txt"
    focus_window 'big.txt - Scrivane' >/dev/null
    keys ctrl+s
    sleep "$delay"
    kill -9 "$PROGRAM_PID"
    wait "$PROGRAM_PID" 2>/dev/null || true
    PROGRAM_PID=
done
start_program "$WORK/big.txt"
focus_window 'big.txt - Scrivane' >/dev/null
keys ctrl+s
sleep 2
leftovers=$(find "$WORK" -maxdepth 1 -name '.scrivane-*' | wc -l)
[ "$leftovers" -eq 0 ] || fail "$leftovers temporary files live on after a save"
[ "$(stat -c %s "$WORK/big.txt")" -eq 30000000 ] || fail "the file lost its content"
choose_exit 'big.txt - Scrivane'
wait_program_end
