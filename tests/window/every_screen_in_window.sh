#!/usr/bin/env bash
# Visits every screen of the real app in its window from start-up, by mouse clicks and
# drags only, against the content service with the demo packages: the information
# page, the contest entry page and the open questions, the download of the "sea"
# package and of its first question, its question page (left by a swipe), and back to
# the intro. The window is wider for its height than the content, so the content keeps
# its proportions between bars left and right, and the photographs must show every
# screen's pictures at their places within it, and the bars beside it; a click on a bar
# does nothing. Photographs and logs stay in WORK.
#
#   every_screen_in_window.sh PONDRIX PONDRIX_CONTENT PUBLISH_DEMO DEMO_SOURCES RESOURCES WORK
set -euo pipefail
if [ $# -ne 6 ]; then
  echo "Usage: every_screen_in_window.sh PONDRIX PONDRIX_CONTENT PUBLISH_DEMO DEMO_SOURCES RESOURCES WORK" >&2
  exit 2
fi
source "$(dirname "$0")/window_session.sh"
pondrix="$1"
res="$5"

session_require_tools
session_begin "$6"
docs="$session_work/documents"
session_start_display
session_start_service "$2" "$3" "$4"
session_start_app "$pondrix" "$res" 640x720

reference continue "$res/conti_but.png|310x85|+234+874"
# The button fades in: only its full opacity counts.
expect_picture 01_flair continue 248 884 50 66 0.03
expect_white 01_flair 534 522
expect_bars 01_flair

click 389 916
expect_scene index_menu2
# Row 1, the built-in package's picture, once the first visit's refresh is done.
base64 -d "$res/seed/2013free.b64" >"$session_work/refs/2013free.png"
reference packages "$res/tmp back/newbdg.jpg|768x1024|+0+0" \
  "$session_work/refs/2013free.png|569x627|+100+150"
expect_picture 02_index_menu2 packages 110 160 550 540
expect_bars 02_index_menu2
# Beside the back button, on the bar: nothing happens (expect_no_other_scene, at the end).
x_tool xdotool mousemove --window "$session_window" "$((fit_x / 2))" "$(wy 40)" click 1

# The information page, and home again.
click 617 40
expect_scene info_page
reference info "$res/pdx-info.jpg|768x1024|+0+0"
expect_picture 03_info_page info 0 120 768 904
click 713 48
expect_scene index_menu2
expect_picture 04_index_menu2 packages 110 160 550 540

# The contest row, its entry page, the open questions (fetched from the service) and
# through a question row back to the entry page.
click 384 960
expect_scene pdx_contest_form
# Below the band of the page's home and grown-ups' buttons, the picture as it is.
reference contest "$res/images/pdxcontest.jpg|768x1024|+0+0"
expect_picture 05_pdx_contest_form contest 0 100 768 924
click 384 512
expect_scene web_view_load
# The header's back button and the left end of the first question's row strip.
reference open_questions "$res/tmp back/newbdg.jpg|768x1024|+0+0" \
  "$res/images/fott_back.png|778x80|+0+0" "$res/images/babk_ic6.png|80x70|+5+5" \
  "$res/index_option2/10.jpg|768x150|+0+80"
expect_picture 06_web_view_load open_questions 0 0 38 228
click 384 150
expect_scene pdx_contest_form
expect_picture 07_pdx_contest_form contest 0 100 768 924
click 20 1000
expect_scene web_view_load
expect_picture 08_web_view_load open_questions 0 0 38 228
click 45 40
expect_scene index_menu2
expect_picture 09_index_menu2 packages 110 160 550 540

# The "sea" package, row 3, is listed but not installed: scrolled into reach, its row
# starts the download scene, which installs the index and opens its chapter index.
drag 384 900 384 200
drag 384 900 384 200
click 384 450
expect_scene new_index
expect_scene main_index
picture="$docs/sea_index/sea_index1.png"
[ -f "$picture" ] || session_fail "the sea package's index was not installed"
size="$(identify -format '%wx%h' "$picture")"
reference sea_index "$res/tmp back/newbdg.jpg|768x1024|+0+0" \
  "$res/index_option2/10.jpg|768x200|+0+53" \
  "$picture|$size|+$((110 - ${size%x*} / 2))+$((153 - ${size#*x} / 2))"
# Row 1: its background and question 1's picture from the installed index, left of the
# on-device mark on the picture's corner.
expect_picture 10_main_index_sea sea_index 0 86 140 160

# Its first question is fetched on first opening and its question page shown.
click 384 153
expect_scene new_index
expect_scene page1st
[ -f "$docs/sea_pdx1/1bg.jpg" ] || session_fail "the sea package's question 1 was not installed"
reference sea_question "$docs/sea_pdx1/1bg.jpg|768x1024|+0+0" "$docs/sea_pdx1/1lp.png|768x924|+0+0"
expect_picture 11_page1st_sea sea_question 0 0 768 1024

# A swipe to the right goes back to the chapter index before the pager opens; back
# twice returns to the intro.
drag 200 500 560 500
expect_scene main_index
expect_picture 12_main_index_sea sea_index 0 86 140 160
click 45 40
expect_scene index_menu2
expect_picture 13_index_menu2 packages 110 160 550 540
click 45 40
expect_scene flair
expect_picture 14_flair continue 248 884 50 66 0.03

expect_no_other_scene
session_end_app
echo "visited every screen in the window"
