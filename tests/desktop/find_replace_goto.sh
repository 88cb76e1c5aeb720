#!/usr/bin/env bash
# A returning user opens a document from the command line, as a file
# manager's "Open with" does, with word wrap off and the status bar on from
# the settings; finds and overwrites a word through the Find dialog, replaces
# all of another through the Replace dialog, goes to a line, saves with
# Ctrl+S, then closes, discarding a last change. The settings come back as
# they were.
source "$(dirname "$0")/common.sh"

settings='[MainForm]\r\nLeft=10\r\nTop=20\r\nHeight=500\r\nwidth=800\r\n\r\n[Memo]\r\nFontName=Monospace\r\nSize=12\r\n\r\n[Other]\r\nStatueBarChecked=1\r\nWordWrapChecked=0\r\n'
mkdir -p "$WORK/bin"
printf '%b' "$settings" >"$WORK/bin/Scrivane.ini"
printf '\xef\xbb\xbfalpha beta\ngamma one\ngamma two\n' >"$WORK/doc.txt"

start_program "$WORK/doc.txt"
main=$(focus_window 'doc.txt - Scrivane')
window_placement "$main"
[ "$PLACEMENT_LEFT,$PLACEMENT_TOP,$PLACEMENT_WIDTH,$PLACEMENT_HEIGHT" = 10,20,800,500 ] ||
    fail "the window is at $PLACEMENT_LEFT,$PLACEMENT_TOP ${PLACEMENT_WIDTH}x$PLACEMENT_HEIGHT, not as stored"

keys ctrl+f
focus_window '查找' >/dev/null
type_text 'beta'
keys Return Escape
wait_window_gone '查找'
focus_window 'doc.txt - Scrivane' >/dev/null
type_text 'BETA'

keys ctrl+h
focus_window '替换' >/dev/null
type_text 'gamma'
keys Tab
type_text 'delta'
keys alt+a Escape
wait_window_gone '替换'

focus_window 'doc.txt - Scrivane' >/dev/null
keys ctrl+g
focus_window '转到指定行' >/dev/null
keys ctrl+a
type_text '3'
keys Return
wait_window_gone '转到指定行'
focus_window 'doc.txt - Scrivane' >/dev/null
type_text 'Z'
keys ctrl+s
# The file's LF line breaks are kept.
expected='\xef\xbb\xbfalpha BETA\ndelta one\nZdelta two\n'
wait_until 10 "the save" has_bytes "$WORK/doc.txt" "$expected"

type_text 'lost'
choose_exit 'doc.txt - Scrivane'
focus_window 'Scrivane' >/dev/null
keys alt+n
wait_program_end
expect_bytes "$WORK/doc.txt" "$expected"
expect_bytes "$WORK/bin/Scrivane.ini" "$settings"'\r\n[RecentFiles]\r\nFile1="%s"\r\n' "$WORK/doc.txt"
