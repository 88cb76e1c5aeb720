#!/usr/bin/env bash
# A screen reader reads the status bar over a real AT-SPI bus: each panel is
# a label named by its text (the document's format, the caret's place), and
# a caret key changes the caret panel's name and announces it, as Qt's own
# labels do.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/support/session.sh"
source "$(dirname "$0")/support/screen_reader.sh"

status_read() {
    timeout 60 /usr/bin/python3 -W ignore "$CLIENT" status >"$WORK/status.txt" 2>&1
}

# The labels' roles and names in order (their widths are checked apart).
status_is() {
    status_read && [ "$(cut -d"'" -f1-2 "$WORK/status.txt")" = "$(printf '%s\n' "$@")" ]
}

expect_status() {
    local deadline=$((SECONDS + 10))
    until status_is "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || { cat "$WORK/status.txt" >&2; fail "the status bar did not read: $*"; }
        sleep 0.2
    done
}

start_screen_reader_listener

printf '%s\r\n%s' '第一行' 'second line' >"$WORK/lines.txt"
# The status bar is shown while word wrap is off.
mkdir -p "$WORK/bin"
printf '[Other]\r\nStatueBarChecked=1\r\nWordWrapChecked=0\r\n' >"$WORK/bin/Scrivane.ini"
start_program "$WORK/lines.txt"
focus_window 'lines.txt - Scrivane' >/dev/null

expect_status "label 'UTF-8 | Windows 换行 (CR LF)" "label '  行 1 列,行 1 列 "
# Every label covers its panel on the screen.
awk '{ if ($NF <= 0) exit 1 }' "$WORK/status.txt" || { cat "$WORK/status.txt" >&2; fail "a label without a place"; }

keys Down End
expect_status "label 'UTF-8 | Windows 换行 (CR LF)" "label '  行 2 列,行 12 列 "
wait_until 10 "the caret panel's new name announced" \
    heard 'object:property-change:accessible-name 0 0   行 2 列,行 12 列 '
choose_exit 'lines.txt - Scrivane'
wait_program_end
