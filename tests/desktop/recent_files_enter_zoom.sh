#!/usr/bin/env bash
# A file opened in one run is listed under "最近文件..." in the next and
# opens from there; Enter on the Replace dialog's focused Replace All button
# replaces all; Ctrl with the mouse wheel shows the text larger, and the
# font stored at the close is the font, not the size shown.
source "$(dirname "$0")/common.sh"

printf 'one one one\r\n' >"$WORK/doc.txt"
start_program "$WORK/doc.txt"
focus_window 'doc.txt - Scrivane' >/dev/null
choose_exit 'doc.txt - Scrivane'
wait_program_end
grep -q "^File1=\"$WORK/doc.txt\"" "$WORK/bin/Scrivane.ini" || fail "the settings file does not list the file"

start_executable "$WORK/bin/scrivane"
focus_window '未命名 - Scrivane' >/dev/null
# File menu, down to "最近文件...", into it, and its first entry by number.
keys alt+f Down Down Down Down Right 1
main=$(focus_window 'doc.txt - Scrivane')

keys ctrl+h
focus_window '替换' >/dev/null
type_text 'one'
keys Tab
type_text '1'
# Replace With, Match whole word, Match case, Find Next, Replace, Replace All.
keys Tab Tab Tab Tab Tab Return Escape
wait_window_gone '替换'
focus_window 'doc.txt - Scrivane' >/dev/null
keys ctrl+s
wait_until 10 "the save" has_bytes "$WORK/doc.txt" '1 1 1\r\n'

# How tall the text in the window's edit area is, in pixels.
text_height() {
    import -window "$main" "$WORK/shot.png"
    convert "$WORK/shot.png" -crop 300x100+0+20 +repage -threshold 50% -negate -trim -format '%h' info:
}
before=$(text_height)
xdotool mousemove --window "$main" 200 200 keydown ctrl click --repeat 5 4 keyup ctrl
text_grew() {
    [ "$(text_height)" -gt "$((before + 2))" ]
}
wait_until 10 "the larger text" text_grew
choose_exit 'doc.txt - Scrivane'
wait_program_end
grep -q '^Size=10' "$WORK/bin/Scrivane.ini" || fail "the stored font size changed: $(grep Size "$WORK/bin/Scrivane.ini")"
