#!/usr/bin/env bash
# Orca itself reads the program as the caret moves by lines (Down, Up),
# characters (Right, Left) and words (Ctrl+Right, Ctrl+Left): whole lines
# (also one with an emoji and an Extension B ideograph, each a character of
# two UTF-16 units), one character each, and Chinese words as the dictionary
# divides them (春眠 | 不觉 | 晓), as a user of Orca hears them; and it reads
# the status bar (Orca+Enter on the keypad, twice). Orca runs on an X server,
# session bus and AT-SPI bus of its own (support/orca_speak.py), its speech
# going to speech-dispatcher's dummy module. Skipped where Orca is missing.
set -euo pipefail
SCRIVANE_BUILT=$1
OUTPUT=$2
for tool in orca speech-dispatcher; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUTPUT" "$WORK/bin"
# A folder of its own, so that the settings file beside the program is fresh;
# the status bar is shown while word wrap is off.
cp "$SCRIVANE_BUILT" "$WORK/bin/scrivane"
printf '[Other]\r\nStatueBarChecked=1\r\nWordWrapChecked=0\r\n' >"$WORK/bin/Scrivane.ini"

# Each key with what Orca says after it (besides naming the Control key);
# the caret starts at the start of the first line. The interface is
# English: the caret panel reads "  行 2 ,列 13 ".
steps=(
    'Down' '春眠不觉晓 second'
    'ctrl+Right' '春眠'
    'ctrl+Right' '不觉'
    'ctrl+Right' '晓'
    'ctrl+Right' 'second'
    'KP_Insert+KP_Enter KP_Enter' '行 2 ,列 13'
    'Down' 'a😀b 𠀀c end'
    'ctrl+Home' '第一行 first line'
    'Right' '一'
    'Right' '行'
    'Left' '一'
    'ctrl+Right' '第一'
    'ctrl+Right' '行'
    'ctrl+Right' 'first'
    'ctrl+Left' 'first'
)
keys=()
for ((i = 0; i < ${#steps[@]}; i += 2)); do
    keys+=("${steps[i]}")
done

speech=$OUTPUT/speech.txt
timeout 150 python3 "$(dirname "$0")/support/orca_speak.py" \
    --text '第一行 first line\n春眠不觉晓 second\na😀b 𠀀c end\n' --keys "$(IFS=,; echo "${keys[*]}")" \
    -- "$WORK/bin/scrivane" >"$speech" || { cat "$speech" >&2; echo "FAIL: Orca did not run to the end" >&2; exit 1; }

missing=0
said() {
    grep -qxF "$(printf '%s\t%s\t%s' "$@")" "$speech" && return 0
    echo "Orca did not say \"$3\" after key $1 ($2)" >&2
    missing=1
}
said 0 start '第一行 first line.'
for ((i = 0; i < ${#steps[@]}; i += 2)); do
    said $((i / 2 + 1)) "${steps[i]}" "${steps[i + 1]}"
done
[ "$missing" -eq 0 ] || { echo "What Orca said ($speech):" >&2; cat "$speech" >&2; echo "FAIL: Orca's speech" >&2; exit 1; }
