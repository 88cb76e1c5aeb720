#!/usr/bin/env bash
# Text typed into an untitled document and into a named file survives a
# SIGKILL: at the next start the question comes up, its default answer
# brings the exact text back, and the named file on disk is unchanged until
# the user saves (the record of the named file stands on a copy of it); so
# does a file joined into one line by a Tools command.
# After a close that discarded the changes nothing is offered.
source "$(dirname "$0")/common.sh"

kill_program() {
    kill -KILL "$PROGRAM_PID"
    wait "$PROGRAM_PID" 2>/dev/null || true
    PROGRAM_PID=
}

# The recovery question is the only box at start; Return takes its default.
recover_at_start() {
    start_program "$@"
    focus_window 'Scrivane' >/dev/null
    keys Return
}

start_program
focus_window '未命名 - Scrivane' >/dev/null
type_text 'typed, never saved'
keys Return
type_text 'second line'
sleep 2
kill_program

recover_at_start
focus_window '未命名 - Scrivane' >/dev/null
keys ctrl+s
focus_window '另存为' >/dev/null
type_text "$WORK/recovered.txt"
keys Return
focus_window 'recovered.txt - Scrivane' >/dev/null
expect_bytes "$WORK/recovered.txt" 'typed, never saved\r\nsecond line'

printf 'line one\nline two\n' >"$WORK/named.txt"
keys ctrl+o
focus_window '打开' >/dev/null
type_text "$WORK/named.txt"
keys Return
focus_window 'named.txt - Scrivane' >/dev/null
keys ctrl+End
type_text 'added'
sleep 2
kill_program
expect_bytes "$WORK/named.txt" 'line one\nline two\n'
# The record of a file just opened stands on a copy of the file's bytes.
ls "$XDG_STATE_HOME"/Scrivane/*.base >/dev/null 2>&1 ||
    fail "the record did not take the file as its base: $(ls -A "$XDG_STATE_HOME/Scrivane")"

recover_at_start
focus_window 'named.txt - Scrivane' >/dev/null
expect_bytes "$WORK/named.txt" 'line one\nline two\n'
keys ctrl+s
sleep 1
expect_bytes "$WORK/named.txt" 'line one\nline two\nadded'

# A command's new text is written while the command builds it: a file of
# several megabytes joined into one line (Tools menu), then typed at, comes
# back whole.
seq -f 'line %g of a file joined into one line' 1 100000 >"$WORK/joined.txt"
cp "$WORK/joined.txt" "$WORK/joined.orig"
{ tr -d '\n' <"$WORK/joined.orig"; printf 'END'; } >"$WORK/joined.expected"
keys ctrl+o
focus_window '打开' >/dev/null
type_text "$WORK/joined.txt"
keys Return
focus_window 'joined.txt - Scrivane' >/dev/null
keys alt+t c i Return
keys ctrl+End
type_text 'END'
sleep 2
kill_program
cmp -s "$WORK/joined.orig" "$WORK/joined.txt" || fail "joined.txt was written before a save"

recover_at_start
focus_window 'joined.txt - Scrivane' >/dev/null
keys ctrl+s
wait_until 15 "the recovered join saved" cmp -s "$WORK/joined.expected" "$WORK/joined.txt"

keys ctrl+o
focus_window '打开' >/dev/null
type_text "$WORK/named.txt"
keys Return
focus_window 'named.txt - Scrivane' >/dev/null

type_text ' and discarded'
choose_exit 'named.txt - Scrivane'
focus_window 'Scrivane' >/dev/null
keys alt+n
wait_program_end
start_program

focus_window '未命名 - Scrivane' >/dev/null
has_window 'Scrivane' && fail "a question was asked after a normal close"
[ -z "$(ls -A "$XDG_STATE_HOME/Scrivane" | grep -v '\.lock$')" ] || fail "a record was left: $(ls -A "$XDG_STATE_HOME/Scrivane")"
choose_exit '未命名 - Scrivane'
wait_program_end
[ -z "$(ls -A "$XDG_STATE_HOME/Scrivane")" ] || fail "files were left: $(ls -A "$XDG_STATE_HOME/Scrivane")"
