#!/usr/bin/env bash
# An installed copy keeps its settings in the user's configuration folder,
# also when the program's own folder can be written (a prefix in the home
# folder, or root running the program from /usr/bin).
source "$(dirname "$0")/common.sh"

install_into_prefix
[ -w "$prefix/bin" ] || fail "the test needs a writable program folder"

start_executable "$prefix/bin/scrivane"
choose_exit '未命名 - Scrivane'
wait_program_end
[ -f "$XDG_CONFIG_HOME/Scrivane/Scrivane.ini" ] ||
    fail "no settings in $XDG_CONFIG_HOME/Scrivane; found: $(find "$WORK" -name Scrivane.ini)"
[ ! -e "$prefix/bin/Scrivane.ini" ] || fail "the settings were written beside the installed program"
grep -q '^WordWrapChecked=1' "$XDG_CONFIG_HOME/Scrivane/Scrivane.ini" || fail "the settings file is incomplete"
