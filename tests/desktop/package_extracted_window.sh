#!/usr/bin/env bash
# The program unpacked from the Debian package (dpkg-deb -x, as apt would
# place it, only under a temporary folder) opens a file given to it, shows
# its icon, finds its help page in the package's data folder and keeps its
# settings in the user's configuration folder. It reports the package's
# version, the one the About box shows.
source "$(dirname "$0")/common.sh"

build_package --no-lintian
dpkg-deb -x "$package" "$WORK/root"
installed=$WORK/root/usr/bin/scrivane
[ "$("$installed" --version)" = "Scrivane $(dpkg-deb -f "$package" Version)" ] ||
    fail "the program's version is not the package's"

# The help page goes to the desktop's opener, here one that notes the address.
mkdir -p "$WORK/opener"
cat >"$WORK/opener/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >"$WORK/opened"
SCRIPT
chmod +x "$WORK/opener/xdg-open"

printf 'from the package\n' >"$WORK/notes.txt"
PATH="$WORK/opener:$PATH" start_executable "$installed" "$WORK/notes.txt"
main=$(focus_window 'notes.txt - Scrivane')
has_icon "$main" || fail "the window has no icon"
keys alt+h h
wait_until 10 "the help page to be opened" test -s "$WORK/opened"
help_page=$WORK/root/usr/share/scrivane/ScrivaneHelp.html
[ "$(cat "$WORK/opened")" = "file://$help_page" ] || fail "opened $(cat "$WORK/opened"), not the packaged help page"
[ -f "$help_page" ] || fail "the help page is not in the package"
keys ctrl+End
type_text 'edited'
keys ctrl+s
wait_until 10 "the save" has_bytes "$WORK/notes.txt" 'from the package\nedited'
choose_exit 'notes.txt - Scrivane'
wait_program_end

grep -q '^WordWrapChecked=1' "$XDG_CONFIG_HOME/Scrivane/Scrivane.ini" ||
    fail "no settings in $XDG_CONFIG_HOME/Scrivane; found: $(find "$WORK" -name Scrivane.ini)"
[ -z "$(find "$WORK/root" -name Scrivane.ini)" ] || fail "settings were written inside the unpacked package"
echo "the unpacked program opened the file, showed its icon and help page, and kept its settings in $XDG_CONFIG_HOME"
