#!/usr/bin/env bash
# Another program writes the open file: the user is asked when coming back
# to the window (or at once while it is in front), Yes shows the file's new
# text and Ctrl+Z brings the old one back; with unsaved changes No is the
# default and a later Save still asks before overwriting; a save of our own
# asks nothing.
source "$(dirname "$0")/common.sh"
# Under a window manager, as on a desktop: it gives the focus back to the
# window when a box over it closes.
start_window_manager

printf 'one\ntwo\n' >"$WORK/notes.txt"
start_program "$WORK/notes.txt"
focus_window 'notes.txt - Scrivane' >/dev/null

# Changed while another program is in front: nothing until the user comes back.
leave_program
printf 'more\n' >>"$WORK/notes.txt"
expect_no_box "a question came while another program was in front"
focus_window 'notes.txt - Scrivane' >/dev/null
focus_window 'Scrivane' >/dev/null
keys Return
wait_window_gone 'Scrivane'
expect_shown_text 'one\ntwo\nmore\n' 'notes.txt - Scrivane'
keys ctrl+Home ctrl+z
expect_shown_text 'one\ntwo\n' 'notes.txt - Scrivane'
# The old text back is an edit of the file now open: Save writes it.
keys ctrl+s
expect_no_box "saving the text undone was asked about"
expect_bytes "$WORK/notes.txt" 'one\ntwo\n'

# Unsaved changes, and the file changed while the window is in front: the
# question comes at once, with No as the default answer. One question comes
# each time the user comes back, so the user comes back first.
leave_program
focus_window 'notes.txt - Scrivane' >/dev/null
keys ctrl+End
type_text 'mine'
printf 'theirs\n' >"$WORK/notes.txt"
focus_window 'Scrivane' >/dev/null
keys Return
wait_window_gone 'Scrivane'
expect_shown_text 'one\ntwo\nmine' 'notes.txt - Scrivane'
expect_no_box "No was asked again without a new change"
# Save still asks before overwriting the other program's version.
keys ctrl+s
focus_window 'Scrivane' >/dev/null
keys alt+y
wait_window_gone 'Scrivane'
expect_bytes "$WORK/notes.txt" 'one\ntwo\nmine'

# Our own save changes the file too, and asks nothing.
focus_window 'notes.txt - Scrivane' >/dev/null
keys ctrl+End
type_text '!'
keys ctrl+s
expect_no_box "our own save was asked about"
expect_bytes "$WORK/notes.txt" 'one\ntwo\nmine!'
leave_program
focus_window 'notes.txt - Scrivane' >/dev/null
expect_no_box "our own save was asked about after coming back"

# A file that keeps growing while the window is in front: one question,
# and after Yes no other until the user comes back.
printf 'log\n' >"$WORK/log.txt"
keys ctrl+o
focus_window '打开' >/dev/null
type_text "$WORK/log.txt"
keys Return
focus_window 'log.txt - Scrivane' >/dev/null
leave_program
focus_window 'log.txt - Scrivane' >/dev/null
while printf 'entry\n' >>"$WORK/log.txt" 2>/dev/null; do sleep 0.2; done &
writer=$!
focus_window 'Scrivane' >/dev/null
keys Return
wait_window_gone 'Scrivane'
expect_no_box "a growing file was asked about again before the user came back"
expect_no_box "a growing file was asked about again before the user came back"
kill "$writer"
wait "$writer" 2>/dev/null || true

choose_exit 'log.txt - Scrivane'
wait_program_end
