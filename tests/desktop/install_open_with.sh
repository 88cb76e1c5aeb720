#!/usr/bin/env bash
# After installation into a prefix the files are in their standard places,
# the desktop entry and the software centre's metainfo validate, and the
# entry's command line opens the file it is given, as "Open with" in a file
# manager does; a file that cannot be opened shows the open error and leaves
# an untitled document.
source "$(dirname "$0")/common.sh"

install_into_prefix
entry=$prefix/share/applications/scrivane.desktop
metainfo=$prefix/share/metainfo/org.scrivane.Scrivane.metainfo.xml
for file in bin/scrivane share/scrivane/ScrivaneHelp.html share/icons/hicolor/72x72/apps/scrivane.png \
    share/icons/hicolor/scalable/apps/scrivane.svg share/applications/scrivane.desktop \
    share/metainfo/org.scrivane.Scrivane.metainfo.xml; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
timeout 30 appstreamcli validate --no-net "$metainfo" || fail "the metainfo file does not validate"
grep -q '<launchable type="desktop-id">scrivane.desktop</launchable>' "$metainfo" ||
    fail "the metainfo file does not name the desktop entry"
grep -qx 'MimeType=text/plain;' "$entry" || fail "the desktop entry does not take plain text"

# Runs the entry's command line with the installed programs first in the
# search path, its %f standing for the file.
open_with() {
    local words word
    read -ra words <<<"$(sed -n 's/^Exec=//p' "$entry")"
    for word in "${!words[@]}"; do
        [ "${words[word]}" = %f ] && words[word]=$1
    done
    PATH="$prefix/bin:$PATH" start_executable "${words[@]}"
}

printf 'opened\n' >"$WORK/notes.txt"
open_with "$WORK/notes.txt"
focus_window 'notes.txt - Scrivane' >/dev/null
keys ctrl+End
type_text 'more'
keys ctrl+s
wait_until 10 "the save" has_bytes "$WORK/notes.txt" 'opened\nmore'
choose_exit 'notes.txt - Scrivane'
wait_program_end

open_with "$WORK/missing.txt"
dismiss_open_error_and_exit
