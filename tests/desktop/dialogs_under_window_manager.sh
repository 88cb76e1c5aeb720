#!/usr/bin/env bash
# Under a window manager, which frames every window with a title bar: the
# first Find dialog of a run opens where every later one does, its outer
# frame 100 and 150 pixels from the main window's; the not-found box is wide
# enough for its whole caption beside the title bar's icon and buttons; the
# error box carries the program's icon.
source "$(dirname "$0")/common.sh"
start_window_manager

# Openbox's default theme: a bold 8-point "sans" caption, and an icon and
# three buttons beside it, each about as wide as the title bar is high.
caption_width() {
    convert -density 96 -font "$(fc-match -f '%{file}' sans:bold)" -pointsize 8 label:"$1" -format '%w' info:
}

# Sets FRAME_LEFT, FRAME_TOP, FRAME_WIDTH and TITLE_HEIGHT of a window.
frame_of() {
    local extents left right top
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r left right top _ <<<"$extents"
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print "local x=" $4} /Absolute upper-left Y/ {print "local y=" $4} /Width:/ {print "local w=" $2}')"
    FRAME_LEFT=$((x - left)) FRAME_TOP=$((y - top)) FRAME_WIDTH=$((w + left + right)) TITLE_HEIGHT=$top
}

framed() {
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='
}

mkdir -p "$WORK/bin"
# A placement the window manager keeps, so that the window's frame is known.
printf '[MainForm]\r\nLeft=200\r\nTop=100\r\nHeight=500\r\nwidth=700\r\n' >"$WORK/bin/Scrivane.ini"
start_program
main=$(focus_window '未命名 - Scrivane')
wait_until 10 "the main window's frame" framed "$main"
frame_of "$main"
main_left=$FRAME_LEFT main_top=$FRAME_TOP

for attempt in first second; do
    focus_window '未命名 - Scrivane' >/dev/null
    keys ctrl+f
    find=$(focus_window '查找')
    wait_until 10 "the Find dialog's frame" framed "$find"
    frame_of "$find"
    [ "$((FRAME_LEFT - main_left)),$((FRAME_TOP - main_top))" = 100,150 ] ||
        fail "the $attempt Find dialog's frame is at +$((FRAME_LEFT - main_left)),+$((FRAME_TOP - main_top)) from the window's, not +100,+150"
    [ $attempt = second ] || { keys Escape; wait_window_gone '查找'; }
done

type_text 'zz'
keys Return
box=$(focus_window 'Scrivane')
wait_until 10 "the box's frame" framed "$box"
frame_of "$box"
needed=$(( $(caption_width Scrivane) + 4 * TITLE_HEIGHT + 10 ))
[ "$FRAME_WIDTH" -ge "$needed" ] ||
    fail "the not-found box is $FRAME_WIDTH pixels wide; its caption needs $needed beside the title bar's icon and buttons"
# grep reads all of xprop's picture of the icon: with -q it would stop at the
# first match and xprop, still writing, would end on a broken pipe.
xprop -id "$box" _NET_WM_ICON | grep 'Icon (72 x 72)' >/dev/null || fail "the not-found box has no icon of the program"
keys Return
wait_window_gone 'Scrivane'
focus_window '查找' >/dev/null
keys Escape
wait_window_gone '查找'
choose_exit '未命名 - Scrivane'
wait_program_end
