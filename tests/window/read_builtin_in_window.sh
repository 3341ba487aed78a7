#!/usr/bin/env bash
# Reads the first question of the built-in package in the real app's window, by mouse
# clicks only, as a reader does: the intro, the packages screen, the chapter index,
# the question page (which moves on by itself), every pondrix judged with the red
# cloud, the truth interstitial, the truth page, and forward back to the chapter
# index. Every screen is photographed, and each photograph must show the screen's own
# pictures stretched to the window. Photographs and logs stay in WORK.
#
#   read_builtin_in_window.sh PONDRIX PONDRIX_CONTENT PUBLISH_DEMO DEMO_SOURCES RESOURCES WORK
set -euo pipefail
if [ $# -ne 6 ]; then
  echo "Usage: read_builtin_in_window.sh PONDRIX PONDRIX_CONTENT PUBLISH_DEMO DEMO_SOURCES RESOURCES WORK" >&2
  exit 2
fi
source "$(dirname "$0")/window_session.sh"
pondrix="$1"
res="$5"
zebra="$res/Free Ch Img/Zebra"

session_require_tools
session_begin "$6"
session_start_display
session_start_service "$2" "$3" "$4"
session_start_app "$pondrix" "$res" 576x768

# The intro: its white background shows through the gap between the artworks that no
# enlarged artwork ever covers, and the Continue button's picture (left of its label)
# is at its stretched place once it has fully faded in.
reference continue "$res/conti_but.png|310x85|+234+874"
expect_picture 01_flair continue 248 884 50 66 0.03
expect_white 01_flair 534 522

click 389 916
expect_scene index_menu2
base64 -d "$res/seed/2013free.b64" >"$session_work/refs/2013free.png"
reference packages "$res/tmp back/newbdg.jpg|768x1024|+0+0" \
  "$session_work/refs/2013free.png|569x627|+100+150"
# The built-in package's picture, row 1, above its counts.
expect_picture 02_index_menu2 packages 110 160 550 540

click 384 400
expect_scene main_index
reference chapters "$res/tmp back/newbdg.jpg|768x1024|+0+0" \
  "$res/index_option2/10.jpg|768x200|+0+83" "$res/Free Ch Img/Index Img/ch1.png|140x140|+20+113"
# Row 1: its background and question 1's picture, left of the caption.
expect_picture 03_main_index chapters 0 86 168 196

click 384 183
expect_scene page1st
reference question "$zebra/background.png|768x1024|+0+0" "$zebra/home.png|768x874|+0+25"
expect_picture 04_page1st question 0 0 768 1024

# Four seconds later the question page moves on to the pondrixes by itself.
expect_scene quespage
reference red_cloud "$zebra/background.png|768x1024|+0+0" "$res/cloud_red2.png|500x200|-66+844"
for k in 1 2 3 4 5 6; do
  reference "pondrix$k" "$zebra/background.png|768x1024|+0+0" "$zebra/pdx$k.png|718x824|+25+0"
  expect_picture "05_quespage_$k" "pondrix$k" 0 0 768 820
  # The red cloud takes taps once it has flown in; its arrival ends its flight.
  expect_picture "05_quespage_${k}_cloud" red_cloud 20 850 280 70
  sleep 0.2
  click 121 884
done

expect_scene truth_disp
reference background "$zebra/background.png|768x1024|+0+0"
expect_picture 06_truth_disp background 0 0 768 450

expect_scene truthpage2
reference truth "$zebra/background.png|768x1024|+0+0" "$zebra/truth1.png|768x3000|+0+0"
expect_picture 07_truthpage2 truth 0 0 768 900

# Forward ends the question in the chapter index.
click 666 974
expect_scene main_index
expect_picture 08_main_index chapters 0 86 168 196

expect_no_other_scene
session_end_app
echo "read the first built-in question in the window"
