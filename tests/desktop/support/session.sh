# shellcheck shell=bash
# The desktop services some window tests need besides the X server: a
# private session bus (which starts the accessibility bus for screen
# readers when asked), and the ibus or fcitx5 input method with its pinyin
# engine.
# Each runs in a process group of its own, which the test's cleanup ends
# with everything it started. Sourced after common.sh.

SESSION_GROUPS=()

# Starts a command in a process group of its own; the group's id is its pid.
start_group() {
    setsid "$@" &
    SESSION_GROUPS+=("$!")
}

stop_session_services() {
    local group
    for group in "${SESSION_GROUPS[@]}"; do
        kill -- "-$group" 2>/dev/null
    done
    SESSION_GROUPS=()
}

# The services end before the X server and the test's own cleanup, which
# takes the test's status from $?.
end_session() {
    local status=$?
    set +e
    stop_session_services
    (exit "$status")
    cleanup
}
trap end_session EXIT

bus_address_written() {
    [ -s "$WORK/bus-address" ]
}

start_session_bus() {
    start_group dbus-daemon --session --nofork --nopidfile --address="unix:path=$WORK/session-bus" \
        --print-address=3 3>"$WORK/bus-address" 2>"$WORK/dbus.log"
    wait_until 10 "the session bus" bus_address_written
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$WORK/bus-address")
    export DBUS_SESSION_BUS_ADDRESS
}

ibus_engine_is() {
    [ "$(ibus engine 2>/dev/null)" = "$1" ] || ibus engine "$1" >/dev/null 2>&1
    [ "$(ibus engine 2>/dev/null)" = "$1" ]
}

# ibus with the pinyin engine; the program finds it through
# $XDG_CONFIG_HOME/ibus/bus and the display. With "panel", ibus shows its
# candidate window.
start_input_method() {
    local panel=(--panel disable)
    [ "${1:-}" = panel ] && panel=()
    start_group ibus-daemon --replace "${panel[@]}" >"$WORK/ibus.log" 2>&1
    wait_until 20 "the pinyin input method" ibus_engine_is libpinyin
    export QT_IM_MODULE=ibus
}

# fcitx5 with its pinyin engine as the only input method besides the
# keyboard; the program finds it through the session bus. It starts with
# the keyboard: activate_fcitx5 turns pinyin on once the program's window
# has the focus. With "panel", fcitx5 shows its candidate window.
start_fcitx5() {
    local disabled=wayland,notificationitem,kimpanel,classicui
    [ "${1:-}" = panel ] && disabled=wayland,notificationitem,kimpanel
    mkdir -p "$XDG_CONFIG_HOME/fcitx5"
    printf '%s\n' '[Groups/0]' 'Name=Default' 'Default Layout=us' 'DefaultIM=pinyin' '' \
        '[Groups/0/Items/0]' 'Name=keyboard-us' 'Layout=' '' '[Groups/0/Items/1]' 'Name=pinyin' 'Layout=' '' \
        '[GroupOrder]' '0=Default' >"$XDG_CONFIG_HOME/fcitx5/profile"
    start_group fcitx5 --replace --disable="$disabled" >"$WORK/fcitx5.log" 2>&1
    wait_until 20 "fcitx5" fcitx5_running
    export QT_IM_MODULE=fcitx
}

fcitx5_running() {
    fcitx5-remote >/dev/null 2>&1
}

pinyin_active() {
    fcitx5-remote -o >/dev/null 2>&1
    [ "$(fcitx5-remote -n 2>/dev/null)" = pinyin ]
}

activate_fcitx5() {
    wait_until 10 "the pinyin input method" pinyin_active
}

# Types pinyin and gives the input method time to show its composition.
compose() {
    type_text "$1"
    sleep 1
}

# A click at a place (x, y) in a window (its id first).
click_at() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.5
}
