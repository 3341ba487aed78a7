#!/usr/bin/env bash
# Read-aloud in the real app's window, by mouse clicks only: the reader turns it on on
# the information page, opens the first built-in question, and the question page shows
# the soft marker on the word being spoken and the replay button beneath the picture.
# The question's narration is a fixture: the resources are linked into WORK, with a
# hand-written timing file for the Zebra's home.png and the clap sound as its voice, in
# files of its own (the links are taken away first: writing through them would change the
# checkout's narration).
# Photographs and logs stay in WORK.
#
#   read_aloud_in_window.sh PONDRIX PONDRIX_CONTENT PUBLISH_DEMO DEMO_SOURCES RESOURCES WORK
set -euo pipefail
if [ $# -ne 6 ]; then
  echo "Usage: read_aloud_in_window.sh PONDRIX PONDRIX_CONTENT PUBLISH_DEMO DEMO_SOURCES RESOURCES WORK" >&2
  exit 2
fi
source "$(dirname "$0")/window_session.sh"
pondrix="$1"

session_require_tools
session_begin "$6"

res="$session_work/resources"
cp -rs "$(cd "$5" && pwd)" "$res"
zebra="$res/Free Ch Img/Zebra"
rm -f "$zebra"/home_voice.*
# "Why" is spoken first; "zebra" from 0.6 s on, long past the page's four seconds.
printf 'pondrix-voice 1\n0 600 60 92 174 70 Why\n600 60000 503 92 209 70 zebra\n' \
  >"$zebra/home_voice.txt"
cp "$5/sound/Claps.mp3" "$zebra/home_voice.mp3"

session_start_display
session_start_service "$2" "$3" "$4"
session_start_app "$pondrix" "$res" 576x768

# The Continue button takes clicks once it has faded in; the packages screen's row once
# the first visit's refresh is done.
reference continue "$5/conti_but.png|310x85|+234+874"
expect_picture 00_flair continue 248 884 50 66 0.03
click 389 916
expect_scene index_menu2
base64 -d "$5/seed/2013free.b64" >"$session_work/refs/2013free.png"
reference packages "$5/tmp back/newbdg.jpg|768x1024|+0+0" \
  "$session_work/refs/2013free.png|569x627|+100+150"
expect_picture 00_index_menu2 packages 110 160 550 540
click 617 40
expect_scene info_page
reference info_off "$5/pdx-info.jpg|768x1024|+0+0" "$5/images/read_aloud_off.png|90x80|+10+8"
expect_picture 01_info_page info_off 0 0 110 100
click 55 48
reference info_on "$5/pdx-info.jpg|768x1024|+0+0" "$5/images/read_aloud_on.png|90x80|+10+8"
expect_picture 02_info_page_on info_on 0 0 110 100
click 713 48
expect_scene index_menu2
expect_picture 02_index_menu2 packages 110 160 550 540

click 384 400
expect_scene main_index
click 384 183
expect_scene page1st

# The marker: the app's yellow at 45 % over the word's box with 4 units to spare, which
# in content units is 499,113 217x78 (home.png is drawn at its own size from y 25).
convert -size 217x78 xc:'rgba(255,214,51,0.45)' "$session_work/refs/marker.png"
question=("$zebra/background.png|768x1024|+0+0" "$zebra/home.png|768x874|+0+25")
reference marked "${question[@]}" "$session_work/refs/marker.png|217x78|+499+113" \
  "$5/images/read_again.png|70x62|+274+943"
reference plain "${question[@]}"
# On "zebra", with the replay button below the picture, and "Why" no longer marked.
expect_picture 03_page1st_zebra marked 490 105 235 95 0.04
expect_picture 04_page1st_why plain 50 105 190 95 0.04
expect_picture 05_page1st_replay marked 270 940 78 70

# The page still moves on by itself after four seconds.
expect_scene quespage
expect_no_other_scene
session_end_app
echo "read aloud with the marker on the spoken word in the window"
