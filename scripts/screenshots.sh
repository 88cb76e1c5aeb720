#!/usr/bin/env bash
# Makes the README's screenshots from the real program under a private X
# server: the main window with a document in the Chinese and the English
# interface and under a dark theme, the Tools menu open, in both
# interfaces the dialogs: Go To, Font, Open and Save As (also with their
# encoding choice open, and Save As's line-break choice), About, the
# unsaved-changes prompt, the question about a file another program
# changed and the one before kept bytes are written as U+FFFD, a long line under word wrap and a composition of the pinyin input
# method; under a window manager the recent-files menu, Find, Replace, the
# not-found and Go To range boxes, Print and Page Setup. They are written
# to docs/screenshots/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
shots="$root/docs/screenshots"
mkdir -p "$shots"

# The window tests' helpers: the X server, starting the program, waits.
source "$root/tests/desktop/common.sh" "$build/scrivane" "$build/screenshots"

settings='[MainForm]\r\nLeft=0\r\nTop=0\r\nHeight=420\r\nwidth=720\r\n\r\n[Memo]\r\nFontName=WenQuanYi Zen Hei Mono\r\nSize=11\r\n\r\n[Other]\r\nStatueBarChecked=1\r\nWordWrapChecked=0\r\n'
cat >"$WORK/春晓.txt" <<'TEXT'
春晓
孟浩然

春眠不觉晓，处处闻啼鸟。
夜来风雨声，花落知多少。

Spring Morning
Meng Haoran

Sleeping in spring, I did not notice the dawn;
everywhere I hear the birds singing.
Last night came the sound of wind and rain:
who knows how many blossoms fell.
TEXT

# Starts the program with the sample document in an interface language (and
# Qt options after it), the caret on line 5; sets main to the main window's
# id.
show_document() {
    local language=$1
    shift
    mkdir -p "$WORK/bin"
    printf '%b' "$settings" >"$WORK/bin/Scrivane.ini"
    LANGUAGE=$language start_program "$WORK/春晓.txt" "$@"
    focus_window '春晓.txt - Scrivane' >/dev/null
    keys ctrl+g
    focus_window '转到指定行' >/dev/null
    keys ctrl+a 5 Return
    wait_window_gone '转到指定行'
    main=$(focus_window '春晓.txt - Scrivane')
    # The caret panel follows keys released in the editor.
    keys Home
    sleep 0.5
}

quit() {
    keys Escape Escape
    choose_exit '春晓.txt - Scrivane'
    wait_program_end
}

# Opens a dialog with keys typed in the main window, takes its picture as
# dialog-<name>-<language>.png (with the window manager's frame when the
# sixth argument is -frame) and closes it with the given keys.
shoot_dialog() {
    local caption=$1 name=$2 language=$3 opening=$4 closing=$5 frame=${6:-} dialog
    focus_window '春晓.txt - Scrivane' >/dev/null
    # shellcheck disable=SC2086
    keys $opening
    dialog=$(focus_window "$caption")
    sleep 1
    # shellcheck disable=SC2086
    import $frame -window "$dialog" "$shots/dialog-$name-$language.png"
    # shellcheck disable=SC2086
    keys $closing
    wait_window_gone "$caption"
}

# Save As with its line-break choice open: the list opens over the
# dialog's lower edge, so the picture is taken from the screen.
shoot_line_break_choice() {
    local saveAs=$1 language=$2 dialog
    focus_window '春晓.txt - Scrivane' >/dev/null
    keys alt+f a
    dialog=$(focus_window "$saveAs")
    keys alt+b alt+Down
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    import -window root -crop "${WIDTH}x$((HEIGHT + 16))+${X}+${Y}" +repage "$shots/dialog-save-as-line-breaks-$language.png"
    keys Escape Escape
    wait_window_gone "$saveAs"
}

# Another program writes the document while it has unsaved changes: the
# question comes at once and is answered No, its default.
shoot_file_changed() {
    local dialog
    focus_window '春晓.txt - Scrivane' >/dev/null
    printf '\n' >>"$WORK/春晓.txt"
    dialog=$(focus_window 'Scrivane')
    sleep 1
    import -window "$dialog" "$shots/file-changed-$1.png"
    keys Return
    wait_window_gone 'Scrivane'
}

# A UTF-8 file with a stray byte, saved as GB18030 (the fifth encoding
# offered) in an interface language: the question before the byte is
# written as U+FFFD, cancelled.
shoot_kept_bytes() {
    local language=$1 short=$2 saveAs=$3 dialog
    printf '\xef\xbb\xbf春晓 Spring Morning \xff\r\n' >"$WORK/stray.txt"
    printf '%b' "$settings" >"$WORK/bin/Scrivane.ini"
    LANGUAGE=$language start_program "$WORK/stray.txt"
    focus_window 'Scrivane' >/dev/null
    keys Return
    wait_window_gone 'Scrivane'
    focus_window 'stray.txt - Scrivane' >/dev/null
    keys alt+f a
    focus_window "$saveAs" >/dev/null
    keys ctrl+a
    type_text "$WORK/gb.txt"
    keys alt+e Home Down Down Down Down Return
    dialog=$(focus_window 'Scrivane')
    sleep 1
    import -window "$dialog" "$shots/dialog-kept-bytes-$short.png"
    keys Escape
    wait_window_gone 'Scrivane'
    choose_exit 'stray.txt - Scrivane'
    wait_program_end
}

# The dialogs of one interface language; their captions in that language.
shoot_dialogs() {
    local language=$1 font=$2 open=$3 about=$4 saveAs=$5
    shoot_dialog '转到指定行' goto "$language" ctrl+g Escape
    shoot_dialog "$font" font "$language" 'alt+o f' Escape
    shoot_dialog "$open" open "$language" ctrl+o Escape
    shoot_dialog "$open" open-encoding "$language" 'ctrl+o alt+e alt+Down' 'Escape Escape'
    shoot_dialog "$saveAs" save-as "$language" 'alt+f a' Escape
    # The encoding choice, reached by its mnemonic and opened.
    shoot_dialog "$saveAs" save-as-encoding "$language" 'alt+f a alt+e alt+Down' 'Escape Escape'
    shoot_line_break_choice "$saveAs" "$language"
    shoot_dialog "$about" about "$language" 'alt+h a' Escape
    # A change, then New: the unsaved-changes prompt, cancelled; at the
    # exit it is answered No.
    focus_window '春晓.txt - Scrivane' >/dev/null
    keys End
    type_text '!'
    shoot_dialog 'Scrivane' unsaved "$language" ctrl+n Escape
    shoot_file_changed "$language"
    choose_exit '春晓.txt - Scrivane'
    focus_window 'Scrivane' >/dev/null
    keys n
    wait_program_end
}

show_document zh_CN
import -window "$main" "$shots/main-window-zh.png"
# The menus are windows of their own: the shot is taken from the screen,
# cut to the main window's area.
keys alt+t c
sleep 1
eval "$(xdotool getwindowgeometry --shell "$main")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shots/tools-menu.png"
quit

show_document zh_CN
shoot_dialogs zh '选择字体' '打开' '关于 Scrivane' '另存为'

show_document en_US
import -window "$main" "$shots/main-window-en.png"
shoot_dialogs en 'Select Font' 'Open' 'About Scrivane' 'Save As'

shoot_kept_bytes zh_CN zh '另存为'
shoot_kept_bytes en_US en 'Save As'

# A dark desktop theme, given to Qt as a style sheet: the text, the caret and
# a selection (the second line) take the theme's colours.
cat >"$WORK/dark.qss" <<'STYLE'
QWidget { background-color: #2b2b2b; color: #e0e0e0; selection-background-color: #3d6fb4; selection-color: #ffffff; }
STYLE
show_document zh_CN "-stylesheet=$WORK/dark.qss"
keys Up Up Up Home shift+Down
sleep 0.5
import -window "$main" "$shots/main-window-dark.png"
quit

# A long line under word wrap, scrolled into its middle: the vertical scroll
# bar counts the line's rows.
for _ in $(seq 120); do printf '春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。'; done >"$WORK/长行.txt"
for _ in $(seq 100); do printf 'Sleeping in spring, I did not notice the dawn. '; done >>"$WORK/长行.txt"
printf '%b' "${settings/WordWrapChecked=0/WordWrapChecked=1}" >"$WORK/bin/Scrivane.ini"
LANGUAGE=zh_CN start_program "$WORK/长行.txt"
main=$(focus_window '长行.txt - Scrivane')
keys Next Next Next Next Down End
sleep 0.5
import -window "$main" "$shots/wrapped-long-line.png"
choose_exit '长行.txt - Scrivane'
wait_program_end

# Typing Chinese through ibus and its pinyin engine: the composition shown
# underlined at the caret, the candidate window under it.
source "$root/tests/desktop/support/session.sh"
start_session_bus
start_input_method panel
show_document zh_CN
# ibus's panel may switch engines as it starts.
wait_until 20 "the pinyin input method" ibus_engine_is libpinyin
keys End
type_text 'nihao'
sleep 2
eval "$(xdotool getwindowgeometry --shell "$main")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shots/input-method.png"
quit

# Under a window manager, so that the pictures show the frames and captions
# it draws: the recent-files menu, and in both interfaces the Find and
# Replace dialogs, the not-found box, Go To's range box, and the print and
# page-setup dialogs.
start_window_manager
settings+='\r\n[RecentFiles]\r\nFile1="'"$HOME"'/文档/会议记录.txt"\r\nFile2="'"$HOME"'/projects/scrivane/README.md"\r\nFile3="/srv/share/一个很长的文件夹名字/another rather long folder name/2026/notes & drafts.txt"\r\n'

for interface in zh_CN:zh:查找:替换:打印:页面设置 en_US:en:Find:Replace:Print:'Page Setup'; do
    IFS=: read -r language short find replace print pageSetup <<<"$interface"
    show_document "$language"
    focus_window '春晓.txt - Scrivane' >/dev/null
    keys ctrl+f
    dialog=$(focus_window "$find")
    type_text 'zz'
    sleep 1
    import -frame -window "$dialog" "$shots/dialog-find-$short.png"
    keys Return
    dialog=$(focus_window 'Scrivane')
    sleep 1
    import -frame -window "$dialog" "$shots/dialog-not-found-$short.png"
    keys Return
    wait_window_gone 'Scrivane'
    focus_window "$find" >/dev/null
    keys Escape
    wait_window_gone "$find"
    shoot_dialog "$replace" replace "$short" ctrl+h Escape -frame
    focus_window '春晓.txt - Scrivane' >/dev/null
    keys ctrl+g
    focus_window '转到指定行' >/dev/null
    keys ctrl+a
    type_text '999'
    shoot_dialog 'Scrivane - 跳行' goto-range "$short" Return Return -frame
    shoot_dialog "$print" print "$short" ctrl+p Escape -frame
    shoot_dialog "$pageSetup" page-setup "$short" 'alt+f u' Escape -frame
    # The File menu, down to "最近文件...", opened.
    focus_window '春晓.txt - Scrivane' >/dev/null
    keys alt+f Down Down Down Down Right
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$main")"
    import -window root -crop "$((WIDTH + 260))x${HEIGHT}+${X}+${Y}" +repage "$shots/recent-files-$short.png"
    quit
done

echo "Screenshots written to $shots"
