# shellcheck shell=bash
# Shared by the window tests, which drive the built program from outside as a
# user would: a private X server, the program started from a fresh folder,
# waits with deadlines, byte-for-byte file checks, and on failure a
# screenshot of the whole screen. Nothing is left running afterwards.
#
# Usage in a test script:  source common.sh <scrivane executable> <output folder>

set -euo pipefail

SCRIVANE_BUILT=$1
OUTPUT=$2
WORK=$(mktemp -d)
XVFB_PID=
WM_PID=
PROGRAM_PID=
mkdir -p "$OUTPUT"
rm -f "$OUTPUT/failure.png"

# The real window system, Qt's own dialogs, and nothing from the user's
# configuration.
export QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORMTHEME=
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION LC_ALL LC_MESSAGES
export LANG=C.UTF-8
export LANGUAGE=zh_CN
export XDG_CONFIG_HOME=$WORK/config
export XDG_STATE_HOME=$WORK/state
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cleanup() {
    local status=$?
    trap - EXIT
    set +e
    if [ "$status" -ne 0 ] && [ -n "${DISPLAY:-}" ]; then
        import -window root "$OUTPUT/failure.png" 2>/dev/null &&
            echo "Screenshot of the failure: $OUTPUT/failure.png" >&2
        [ -s "$WORK/program.log" ] && sed 's/^/program: /' "$WORK/program.log" >&2
    fi
    for pid in $PROGRAM_PID $WM_PID $XVFB_PID; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$WORK"
    exit "$status"
}
trap cleanup EXIT
trap 'fail "interrupted"' TERM INT HUP

# Every step has a deadline, so that a test ends well within its time limit
# and runs its cleanup.

# Runs a command every tenth of a second until it succeeds; fails the test
# with the description after the given number of seconds.
wait_until() {
    local seconds=$1 description=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $description"
        sleep 0.1
    done
}

display_number_written() {
    grep -q '^[0-9]\+$' "$WORK/display" 2>/dev/null
}

# A server of its own per test: -displayfd picks a free display number, so
# tests can run side by side. -noreset: by default the server resets when its
# last client leaves, and a program started in that moment cannot connect.
start_x_server() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    XVFB_PID=$!
    wait_until 10 "the X server" display_number_written
    DISPLAY=":$(cat "$WORK/display")"
    export DISPLAY
}

# A window manager (openbox, with its default theme) that frames the
# windows, for tests of what a framed window shows.
window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

start_window_manager() {
    openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    wait_until 10 "the window manager" window_manager_running
}

# Starts the program copied into a folder of its own, so that its settings
# file beside it is fresh. Settings prepared in $WORK/bin/Scrivane.ini before
# the call are read at start-up.
start_program() {
    mkdir -p "$WORK/bin"
    cp "$SCRIVANE_BUILT" "$WORK/bin/scrivane"
    start_executable "$WORK/bin/scrivane" "$@"
}

start_executable() {
    "$@" >"$WORK/program.log" 2>&1 &
    PROGRAM_PID=$!
}

visible_window() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

has_window() {
    [ -n "$(visible_window "$1")" ]
}

has_no_window() {
    ! has_window "$1"
}

# Waits for a visible window with exactly this caption (a regular
# expression) and gives it the keyboard focus; prints its id. There is no
# window manager, so focus is set explicitly.
focus_window() {
    wait_until 15 "the window \"$1\"" has_window "$1"
    local id
    id=$(visible_window "$1")
    timeout 10 xdotool windowfocus --sync "$id" || fail "the window \"$1\" did not take the focus"
    echo "$id"
}

wait_window_gone() {
    wait_until 15 "the window \"$1\" to close" has_no_window "$1"
}

program_ended() {
    ! kill -0 "$PROGRAM_PID" 2>/dev/null
}

wait_program_end() {
    wait_until 15 "the program to end" program_ended
    local status=0
    wait "$PROGRAM_PID" || status=$?
    PROGRAM_PID=
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

keys() {
    xdotool key --delay 30 "$@"
}

type_text() {
    xdotool type --delay 15 "$1"
}

# Whether a file holds exactly the bytes given as a printf format.
has_bytes() {
    local file=$1 format=$2
    shift 2
    # shellcheck disable=SC2059
    printf "$format" "$@" >"$WORK/expected"
    cmp -s "$WORK/expected" "$file"
}

expect_bytes() {
    has_bytes "$@" && return 0
    echo "expected in $1:" >&2
    od -c "$WORK/expected" >&2
    echo "found:" >&2
    od -c "$1" >&2 || true
    fail "$1 differs"
}

# The window's position and outer size as the program stores them.
window_placement() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    PLACEMENT_LEFT=$X PLACEMENT_TOP=$Y PLACEMENT_HEIGHT=$HEIGHT PLACEMENT_WIDTH=$WIDTH
}

# A settings file as the program writes it at a close, its values in the
# order of the keys.
SETTINGS_FORMAT='[MainForm]\r\nLeft=%s\r\nTop=%s\r\nHeight=%s\r\nwidth=%s\r\n\r\n[Memo]\r\nFontName=%s\r\nSize=%s\r\n\r\n[Other]\r\nStatueBarChecked=%s\r\nWordWrapChecked=%s\r\n'

# Writes a settings file: left, top, height, width, font, size, status bar
# and word wrap after the file's name.
write_settings() {
    local file=$1
    shift
    # shellcheck disable=SC2059
    printf "$SETTINGS_FORMAT" "$@" >"$file"
}

# The settings file the program writes at a close, with the placement last
# read by window_placement, and the recent files after the switches, newest
# first.
expect_settings() {
    local file=$1 font=$2 size=$3 statusBar=$4 wordWrap=$5 format=$SETTINGS_FORMAT i=0
    shift 5
    [ $# -eq 0 ] || format+='\r\n[RecentFiles]\r\n'
    for _ in "$@"; do
        format+="File$((i += 1))=\"%s\"\\r\\n"
    done
    expect_bytes "$file" "$format" \
        "$PLACEMENT_LEFT" "$PLACEMENT_TOP" "$PLACEMENT_HEIGHT" "$PLACEMENT_WIDTH" "$font" "$size" "$statusBar" "$wordWrap" "$@"
}

# Whether a window carries an icon for the taskbar and the window list.
has_icon() {
    local property
    property=$(xprop -id "$1" _NET_WM_ICON)
    [[ $property == *'Icon ('* ]]
}

# Leaves the program through File > Exit, its access keys typed in one go:
# the menu opened by the first takes the second.
choose_exit() {
    focus_window "$1" >/dev/null
    keys alt+f x
}

# Installs the built program into $WORK/prefix; sets prefix.
install_into_prefix() {
    prefix=$WORK/prefix
    timeout 60 cmake --install "${SCRIVANE_BUILD_DIR:?}" --prefix "$prefix" >/dev/null
}

# A file given at start that cannot be opened: the open error is answered,
# the untitled document stays, and the program is left; nothing was loaded,
# so the close asks nothing.
dismiss_open_error_and_exit() {
    focus_window 'Scrivane' >/dev/null
    keys Return
    wait_window_gone 'Scrivane'
    choose_exit '未命名 - Scrivane'
    wait_program_end
}

start_x_server

# Builds the Debian package of the program under test into $WORK/package
# (scripts/package.sh's further options after it); sets package to its path.
build_package() {
    local log=$WORK/package.log
    timeout 240 "$(dirname "${BASH_SOURCE[0]}")/../../scripts/package.sh" \
        --build-dir "${SCRIVANE_BUILD_DIR:?}" --output "$WORK/package" "$@" >"$log" 2>&1 ||
        { cat "$log" >&2; fail "the package was not built"; }
    package=$(tail -n 1 "$log")
}

# Another program in front: a window of another program (made at the first
# call, it lives as long as the X server) is activated through the window
# manager, and the program hears it once the focus has stayed away.
leave_program() {
    if ! has_window 'Another program'; then
        xmessage -title 'Another program' 'Another program' >/dev/null 2>&1 &
        wait_until 10 "another program's window" has_window 'Another program'
    fi
    timeout 10 xdotool windowactivate --sync "$(visible_window 'Another program')" ||
        fail "another program's window did not come to the front"
    sleep 1
}

# The document's whole text as the window shows it, through the clipboard
# (LF line breaks); everything stays selected.
shown_text_is() {
    keys ctrl+a ctrl+c
    # shellcheck disable=SC2059
    [ "$(xclip -selection clipboard -o 2>/dev/null | od -An -c)" = "$(printf "$1" | od -An -c)" ]
}

expect_shown_text() {
    focus_window "$2" >/dev/null
    wait_until 5 "the text \"$1\"" shown_text_is "$1"
}

# No box of the program's own comes up within a second.
expect_no_box() {
    sleep 1
    ! has_window 'Scrivane' || fail "$1"
}
