#!/usr/bin/env bash
# A package for offline and the grown-ups' gate in the real app's window, by mouse clicks
# only, against the content service with the demo packages behind a slow line for question
# archives: the chapter index's marks of what is on the device and its offer to fetch every
# question, the download scene's progress bar and the back button that stops it leaving
# nothing behind, the fetch of every question, and the gate in front of the web site
# ("Not now") and of the read-aloud setting (passed). Photographs and logs stay in WORK.
#
#   offline_and_gate_in_window.sh PONDRIX PONDRIX_CONTENT PUBLISH_DEMO DEMO_SOURCES RESOURCES WORK
set -euo pipefail
if [ $# -ne 6 ]; then
  echo "Usage: offline_and_gate_in_window.sh PONDRIX PONDRIX_CONTENT PUBLISH_DEMO DEMO_SOURCES RESOURCES WORK" >&2
  exit 2
fi
here="$(dirname "$0")"
source "$here/window_session.sh"
pondrix="$1"
res="$5"

# With this seed the app's grown-ups' gates ask 34 + 6, then 15 + 7.
readonly kGateSeed=77 kSecondGateAnswer=22

session_require_tools
session_begin "$6"
docs="$session_work/documents"
session_start_display
session_start_service "$2" "$3" "$4"

# A question archive comes at 100 kB every 100 ms; everything else as it is.
python3 "$here/slow_line.py" "$session_url" "_pdx1.zip" 100000 >"$session_work/line.url" \
  2>"$session_work/line.log" &
session_pids=("$!" "${session_pids[@]}")
give_up="$(deadline_in 10)"
until [ -s "$session_work/line.url" ]; do
  [ "$SECONDS" -lt "$give_up" ] || session_fail "the slow line did not start: $(cat "$session_work/line.log")"
  sleep 0.1
done
session_url="$(head -n 1 "$session_work/line.url")"

session_app_options=(--gate-seed "$kGateSeed")
session_start_app "$pondrix" "$res" 640x720

reference continue "$res/conti_but.png|310x85|+234+874"
expect_picture 01_flair continue 248 884 50 66 0.03
click 389 916
expect_scene index_menu2
expect_packages_listed

# The "sea" package, installed from its row: its chapter index marks each question as still
# to fetch, and its header offers to fetch them all.
drag 384 900 384 200
drag 384 900 384 200
click 384 450
expect_scene new_index
expect_scene main_index
reference to_fetch "$res/tmp back/newbdg.jpg|768x1024|+0+0" \
  "$res/index_option2/10.jpg|768x200|+0+53" \
  "$docs/sea_index/sea_index1.png|140x140|+40+83" "$res/images/to_fetch.png|60x60|+142+176"
# The marks are small and sharp-edged, so the window's scaling alone leaves them 0.05 to
# 0.07 from their references; the other mark lies 0.3 away.
expect_picture 02_mark_to_fetch to_fetch 150 184 44 44 0.12
reference offer "$res/images/fott_back.png|778x80|+0+0" "$res/images/fetch_all.png|70x70|+585+5"
expect_picture 03_offer offer 595 15 50 50

# Question 1 over the slow line: the bar of its bytes and the back button, which stops it.
click 384 153
expect_scene new_index
sleep 1
shot 04_progress
expect_colour 04_progress 112 928 94 53 177
reference back "$res/tmp back/synck_bg.jpg|768x1024|+0+0" "$res/images/babk_ic6.png|80x70|+5+5"
expect_picture 05_back_button back 12 12 66 56
click 45 40
expect_scene main_index
sleep 1
[ -z "$(ls -A "$session_work/temp")" ] || session_fail "the stopped download left $(ls -A "$session_work/temp")"
[ ! -e "$docs/sea_pdx1" ] || session_fail "the stopped download left its folder"
expect_picture 06_still_to_fetch to_fetch 150 184 44 44 0.12

# Every question at once: back in the chapter index, each row marked on the device.
sleep 0.6
click 620 40
expect_scene new_index
expect_scene main_index
for n in 1 2 3; do
  [ -f "$docs/sea_pdx$n/${n}lp.png" ] || session_fail "question $n was not fetched"
done
reference on_device "$res/tmp back/newbdg.jpg|768x1024|+0+0" \
  "$res/index_option2/10.jpg|768x200|+0+53" \
  "$docs/sea_index/sea_index1.png|140x140|+40+83" "$res/images/on_device.png|60x60|+142+176"
expect_picture 07_mark_on_device on_device 150 184 44 44 0.12
reference no_offer "$res/images/fott_back.png|778x80|+0+0"
expect_picture 08_no_offer no_offer 595 15 50 50

# The web site is behind the gate: "Not now" leaves the information page as it was.
click 45 40
expect_scene index_menu2
sleep 0.6
click 617 40
expect_scene info_page
click 384 874
# "Not now" lies where the zone was: the next click is a click of its own, not the rest of
# a double tap (which the gate drops).
sleep 0.6
shot 09_gate
expect_colour 09_gate 384 160 255 255 255
expect_colour 09_gate 230 400 225 229 242
click 384 855
reference info "$res/pdx-info.jpg|768x1024|+0+0"
expect_picture 10_info_again info 0 120 768 700

# The read-aloud setting is a parent's: through the (second) gate it turns on.
click 55 48
sleep 0.5
pass_grown_up_gate "$kSecondGateAnswer"
reference read_aloud_on "$res/pdx-info.jpg|768x1024|+0+0" \
  "$res/images/read_aloud_on.png|90x80|+10+8"
expect_picture 11_read_aloud_on read_aloud_on 18 14 74 66
grep -qx 'read_aloud=on' "$docs/settings.conf" 2>/dev/null || session_fail "the setting was not stored"

expect_no_other_scene
session_end_app
echo "a package for offline and the grown-ups' gate in the window"
