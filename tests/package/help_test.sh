#!/usr/bin/env bash
# Programs that explain themselves: each program's --help tells its own keys and mouse use
# above the shared options, and each installed program's manual page renders without a
# warning and tells the same keys.
# Usage: help_test.sh SOURCE_DIR NAME=PROGRAM...
set -euo pipefail
src=$1
shift
fail() { echo "help test: $*" >&2; exit 1; }
export LSAN_OPTIONS="suppressions=$src/tests/host/lsan.supp"

# program | manual page (- for none) | phrases its help and its page both tell, ';' apart
table='
handview|handview.1|t / T;f / F;move the whole hand 50 units;Do you wish to quit;the pointer over the picture is the head
glovedump|glovedump.1|end the dump;x, y, z, rot, fingers, keys
gloveview|gloveview.1|Exercise the glove and then Press any key;a keypad key;the left button curls the fingers
glovetrack|glovetrack.1|the square while it is held;the wheel grows or shrinks it
glove_hand|-|switch to stereo;rolls the wrist;Esc
stereo_view|-|widen the eyes'"'"' separation;anaglyph;as in handview
xr_world|-|own pose and projection for it;--eye-poses FILE;as in handview
first_world|-|move the camera 200 units left / right;Esc
figure_world|-|read from a figure file;bend the index finger
jointed_arm|-|eight poses;Space plays the poses again
pcx_screen|-|S saves the page on show;L loads screen.pcx
pick_objects|-|Picking with the mouse;highlights it
popup_menu|-|pop-up menu of sky colours;Quit ends the program
stereo_pair|-|stereo pair of the palm;widen / narrow
'
declare -A program
for arg in "$@"; do
  program[${arg%%=*}]=${arg#*=}
done
# Text as one line of single spaces, so that a phrase is found wherever it was wrapped.
flat() { tr -s ' \n\t' '   '; }
checked=0
while IFS='|' read -r name page phrases; do
  [ -n "$name" ] || continue
  exe=${program[$name]:-}
  [ -x "$exe" ] || fail "$name: no program given ($exe)"
  help=$("$exe" --help | flat)
  [[ $help == "usage: $name [options] "* ]] || fail "$name --help: $help"
  [[ $help == *"--display auto|window|headless"* ]] || fail "$name --help lacks the shared options"
  text=""
  if [ "$page" != - ]; then
    file=$src/docs/man/$page
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
    text=$(LC_ALL=C MANWIDTH=2000 man -l "$file" 2>/dev/null | col -b | flat)
    [[ $text == *"$name - "* ]] || fail "$page has no NAME line for $name"
    [[ $text == *"--data DIR"* ]] || fail "$page lacks the shared options"
  fi
  IFS=';' read -r -a wanted <<<"$phrases"
  for phrase in "${wanted[@]}"; do
    grep -qiF -- "$phrase" <<<"$help" || fail "$name --help does not tell \"$phrase\""
    if [ -n "$text" ]; then
      grep -qiF -- "$phrase" <<<"$text" || fail "$page does not tell \"$phrase\""
    fi
  done
  checked=$((checked + 1))
done <<<"$table"
[ "$checked" = "${#program[@]}" ] || fail "$checked programs in the table, ${#program[@]} given"
echo "help test: $checked programs"
