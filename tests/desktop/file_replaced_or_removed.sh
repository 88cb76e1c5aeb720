#!/usr/bin/env bash
# Another program replaces the open file by renaming a new one over it, as
# editors and version control do, then removes it: the replacement is asked
# about each time, also after the first replacement ended the watch on the
# old file; the removal is told once, and the text then counts as unsaved,
# so closing asks to save it and Save writes the file anew. No question
# opens over another command's dialog.
source "$(dirname "$0")/common.sh"
# Under a window manager, as on a desktop: it gives the focus back to the
# window when a box over it closes.
start_window_manager

# A new file with the bytes of a printf format renamed over notes.txt.
replace_notes() {
    # shellcheck disable=SC2059
    printf "$1" >"$WORK/notes.new"
    mv "$WORK/notes.new" "$WORK/notes.txt"
}

printf 'first\n' >"$WORK/notes.txt"
start_program "$WORK/notes.txt"
focus_window 'notes.txt - Scrivane' >/dev/null

leave_program
replace_notes 'second\n'
expect_no_box "a question came while another program was in front"
focus_window 'notes.txt - Scrivane' >/dev/null
focus_window 'Scrivane' >/dev/null
keys Return
wait_window_gone 'Scrivane'
expect_shown_text 'second\n' 'notes.txt - Scrivane'

# Replaced again while the window is in front, after coming back.
leave_program
focus_window 'notes.txt - Scrivane' >/dev/null
replace_notes 'third\n'
focus_window 'Scrivane' >/dev/null
keys Return
wait_window_gone 'Scrivane'
expect_shown_text 'third\n' 'notes.txt - Scrivane'

# Under a dialog of another command the question waits for it to close.
leave_program
focus_window 'notes.txt - Scrivane' >/dev/null
keys ctrl+o
focus_window '打开' >/dev/null
replace_notes 'fourth\n'
expect_no_box "a question came up while the Open dialog was up"
keys Escape
wait_window_gone '打开'
focus_window 'Scrivane' >/dev/null
keys Return
wait_window_gone 'Scrivane'
expect_shown_text 'fourth\n' 'notes.txt - Scrivane'

leave_program
rm "$WORK/notes.txt"
focus_window 'notes.txt - Scrivane' >/dev/null
focus_window 'Scrivane' >/dev/null
keys Return
wait_window_gone 'Scrivane'
# Told once: coming back again says nothing more.
leave_program
focus_window 'notes.txt - Scrivane' >/dev/null
expect_no_box "the removal was told twice"

choose_exit 'notes.txt - Scrivane'
focus_window 'Scrivane' >/dev/null
keys alt+y
wait_program_end
expect_bytes "$WORK/notes.txt" 'fourth\n'
