#!/usr/bin/env bash
# Words in Chinese are the dictionary's in the real window: Ctrl+Right and
# Ctrl+Shift+Right step over 春眠 and select 不觉, Ctrl+Backspace takes back
# 世界 alone, and a double-click on the last line selects 你好.
source "$(dirname "$0")/common.sh"

clipboard_is() {
    [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$1" ]
}

printf '春眠不觉晓\r\n你好世界' >"$WORK/words.txt"
start_program "$WORK/words.txt"
window=$(focus_window 'words.txt - Scrivane')
keys ctrl+Right ctrl+shift+Right ctrl+c
wait_until 5 "the word 不觉 copied" clipboard_is '不觉'
keys ctrl+End ctrl+BackSpace
# Far below the text, near the left edge: the start of the last line.
xdotool mousemove --window "$window" 12 300 click --repeat 2 --delay 80 1
keys ctrl+c
wait_until 5 "the word 你好 copied" clipboard_is '你好'
keys ctrl+s
wait_until 10 "the document saved" has_bytes "$WORK/words.txt" '春眠不觉晓\r\n你好'
choose_exit 'words.txt - Scrivane'
wait_program_end
