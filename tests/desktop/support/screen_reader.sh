# shellcheck shell=bash
# A screen reader's side of the window tests: the AT-SPI client (run by
# Debian's own Python, which has the GObject bindings, python3-gi) and its
# listener, which logs every event it hears to $WORK/events.log. Sourced
# after session.sh.

CLIENT="$(dirname "${BASH_SOURCE[0]}")/atspi_client.py"

listener_ready() {
    grep -q '^ready$' "$WORK/events.log" 2>/dev/null
}

heard() {
    grep -qxF "$1" "$WORK/events.log"
}

# A private session bus, programs told to serve screen readers, and the
# listener on it.
start_screen_reader_listener() {
    start_session_bus
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    start_group /usr/bin/python3 "$CLIENT" listen "$WORK/events.log" 2>"$WORK/listener.log"
    wait_until 20 "the screen reader's listener" listener_ready
}
