#!/usr/bin/env bash
# Whatever placement the settings hold, the window starts fully on the
# 1280 x 1024 screen: one closed maximised (the screen's size stored with the
# left edge of the normal window) and one of the largest sizes. The close
# stores what was shown, and a font size of 100000 comes back as 512 points.
source "$(dirname "$0")/common.sh"

on_screen() {
    window_placement "$1"
    [ "$PLACEMENT_LEFT" -ge 0 ] && [ "$PLACEMENT_TOP" -ge 0 ] &&
        [ $((PLACEMENT_LEFT + PLACEMENT_WIDTH)) -le 1280 ] && [ $((PLACEMENT_TOP + PLACEMENT_HEIGHT)) -le 1024 ]
}

mkdir -p "$WORK/bin"
for stored in '300 0 1024 1280 10 10' '0 0 2147483647 2147483647 100000 512'; do
    read -r left top height width size shownSize <<<"$stored"
    write_settings "$WORK/bin/Scrivane.ini" "$left" "$top" "$height" "$width" '宋体' "$size" 0 1
    start_program
    main=$(focus_window '未命名 - Scrivane')
    on_screen "$main" || fail "stored $stored: the window is at $PLACEMENT_LEFT,$PLACEMENT_TOP," \
        "$PLACEMENT_WIDTH x $PLACEMENT_HEIGHT"
    choose_exit '未命名 - Scrivane'
    wait_program_end
    expect_settings "$WORK/bin/Scrivane.ini" '宋体' "$shownSize" 0 1
done
