#!/usr/bin/env bash
# The keyboard in the real app's window: Escape and Backspace as the back button, the
# arrows as the swipes of the reading screens, Home as the home button and F11 as the
# switch to the whole screen and back (as asked of the window manager). Only key presses move the app, after the taps
# that reach the first screen with the key's control.
#
#   keys_in_window.sh PONDRIX PONDRIX_CONTENT PUBLISH_DEMO DEMO_SOURCES RESOURCES WORK
set -euo pipefail
if [ $# -ne 6 ]; then
  echo "Usage: keys_in_window.sh PONDRIX PONDRIX_CONTENT PUBLISH_DEMO DEMO_SOURCES RESOURCES WORK" >&2
  exit 2
fi
source "$(dirname "$0")/window_session.sh"

key() { x_tool xdotool key --window "$session_window" "$1"; }
continue_from_intro() {
  # The Continue button takes taps once the intro has faded in.
  sleep 2
  click 389 916
  expect_scene index_menu2
  expect_packages_listed
}

session_require_tools
session_begin "$6"
session_start_display
session_start_service "$2" "$3" "$4"
session_start_app "$1" "$5" 576x768

continue_from_intro
key Escape
expect_scene flair

continue_from_intro
click 384 400
expect_scene main_index
key BackSpace
expect_scene index_menu2
expect_packages_listed

click 384 400
expect_scene main_index
click 384 183
expect_scene page1st
# The left swipe moves forward to the pondrixes, the right one back to the question.
sleep 1
key Left
expect_scene quespage
sleep 1
key Right
expect_scene page1st
# The question page moves on by itself; Home then leaves the pager for the chapter index.
expect_scene quespage
sleep 1
key Home
expect_scene main_index

# The desktop's window manager does the switch; a bare X server has none, so the app's
# word that it asked for it is what can be checked here.
key F11
key F11
give_up=$((SECONDS + 10))
until [ "$(grep -c '^INFO: window: ' "$session_work/app.log")" -ge 2 ]; do
  [ "$SECONDS" -lt "$give_up" ] || session_fail "F11 did not switch the full screen"
  sleep 0.1
done
grep -q '^INFO: window: full screen$' "$session_work/app.log" || session_fail "no full screen"
grep -q '^INFO: window: in a window$' "$session_work/app.log" || session_fail "no way back"

expect_no_other_scene
session_end_app
echo "the keys moved the app in the window"
