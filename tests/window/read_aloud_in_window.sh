#!/usr/bin/env bash
# Read-aloud in the real app's window, by mouse clicks only: the reader turns it on on
# the information page, opens the first built-in question, and the question page shows
# the soft marker on the word being spoken and the replay button beneath the picture.
# The question's narration is a fixture: the resources are linked into WORK, with a
# hand-written timing file for the Zebra's home.png and the clap sound as its voice, in
# files of its own (the links are taken away first: writing through them would change the
# checkout's narration). The first pondrix, which the page leads to, is read with its own
# committed narration, and there the marker is photographed on the words of its timing file.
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

# read_marker_boxes FILE X Y W H: where the marker must lie, in content units, for each
# word of the timing FILE of a picture drawn at its own size at X,Y (W by H): the word's
# box with the marker's 4 units to spare, kept on the picture. Sets words and boxes.
read_marker_boxes() {
  local px="$2" py="$3" right=$(($2 + $4)) bottom=$(($3 + $5)) start end x y w h word l t r b
  [ "$(head -n 1 "$1")" = "pondrix-voice 1" ] || session_fail "$1 is no timing file"
  words=()
  boxes=()
  while read -r start end x y w h word; do
    l=$((px + x - 4)) t=$((py + y - 4)) r=$((px + x + w + 4)) b=$((py + y + h + 4))
    [ "$l" -ge "$px" ] || l="$px"
    [ "$t" -ge "$py" ] || t="$py"
    [ "$r" -le "$right" ] || r="$right"
    [ "$b" -le "$bottom" ] || b="$bottom"
    words+=("$word")
    boxes+=("$l $t $((r - l)) $((b - t))")
  done < <(tail -n +2 "$1")
  [ "${#words[@]}" -gt 0 ] || session_fail "$1 has no words"
}

# marker_box SHOT REF X Y W H: the box, as content units "x y w h", of what the photograph
# shows yellower than the reference in the content region: the marker's see-through yellow
# over the picture. Nothing when there is none. Both are blurred a little and thin leftovers
# are opened away, so that resampling the letters' edges does not count.
marker_box() {
  local x0 y0 cw ch found
  x0="$(wx "$3")"
  y0="$(wy "$4")"
  cw=$(($(wx $(($3 + $5))) - x0))
  ch=$(($(wy $(($4 + $6))) - y0))
  found="$(convert "$1" -alpha off -crop "${cw}x${ch}+$x0+$y0" +repage -blur 0x1 \
    -write mpr:shot +delete "$2" -crop "${cw}x${ch}+$x0+$y0" +repage -blur 0x1 \
    -write mpr:ref +delete \
    \( \( mpr:shot -channel R -separate +channel \) \( mpr:shot -channel B -separate +channel \) \
    -compose minus_src -composite \) \
    \( \( mpr:ref -channel R -separate +channel \) \( mpr:ref -channel B -separate +channel \) \
    -compose minus_src -composite \) \
    -compose minus_src -composite -threshold 20% -morphology Open Square:1 \
    -format '%[fx:mean>0] %@' info: 2>/dev/null)" || session_fail "convert could not read $1"
  [ "${found%% *}" = 1 ] || return 0
  echo "${found#* }" | awk -F'[x+]' -v x0="$((x0 - fit_x))" -v y0="$((y0 - fit_y))" \
    -v sw="$fit_w" -v sh="$fit_h" '{ printf "%d %d %d %d\n", ($3 + x0) * 768 / sw + 0.5,
      ($4 + y0) * 1024 / sh + 0.5, $1 * 768 / sw + 0.5, $2 * 1024 / sh + 0.5 }'
}

# word_at "x y w h": the index of the word whose marker box this is, give or take the
# window's resampling.
word_at() {
  local i
  for i in "${!boxes[@]}"; do
    # shellcheck disable=SC2086
    awk -v a="$1" -v b="${boxes[$i]}" 'BEGIN { split(a, p, " "); split(b, q, " ");
      for (k = 1; k <= 4; k++) if (p[k] - q[k] > 6 || q[k] - p[k] > 6) exit 1 }' &&
      echo "$i" && return 0
  done
  return 1
}

# follow_marker SHOT REF X Y W H COUNT RX RY: photographs the content region X Y W H of the
# page being read until the marker has been seen on COUNT words; each photograph with the
# marker must show it on a word of the timing file, never on one spoken before the word of
# the photograph before it. When no marker shows (between words, or the reading is over)
# the replay button at RX RY starts the reading over; the photograph right after it may
# still show the reading before, so it does not count for the order. A photograph of each
# word seen stays as shots/SHOT_<index>.png.
follow_marker() {
  local name="$1" ref="$session_work/refs/$2.png" want="$7" last=-1 replayed=0 give_up box i
  local -A seen=()
  give_up="$(deadline_in 60)"
  while [ "${#seen[@]}" -lt "$want" ]; do
    [ "$SECONDS" -lt "$give_up" ] ||
      session_fail "the marker was seen on ${#seen[@]} words (${!seen[*]}), not $want"
    shot "$name"
    box="$(marker_box "$session_work/shots/$name.png" "$ref" "$3" "$4" "$5" "$6")"
    if [ -z "$box" ]; then
      click "$8" "$9"
      last=-1
      replayed=1
      continue
    fi
    i="$(word_at "$box")" ||
      session_fail "shots/$name.png shows the marker at $box, on no word of the timing file"
    [ "$i" -ge "$last" ] || [ "$replayed" = 1 ] ||
      session_fail "shots/$name.png shows the marker gone back from \"${words[$last]}\" to \"${words[$i]}\""
    [ "$replayed" = 1 ] || last="$i"
    replayed=0
    seen[$i]=1
    cp "$session_work/shots/$name.png" "$session_work/shots/${name}_$i.png"
    echo "  $name: the marker on \"${words[$i]}\" at $box"
  done
}

session_require_tools
session_begin "$6"

res="$session_work/resources"
cp -rs "$(cd "$5" && pwd)" "$res"
zebra="$res/Free Ch Img/Zebra"
rm -f "$zebra"/home_voice.*
# "Why" is spoken first; "zebra" from 0.6 s on, long past the page's four seconds, which
# the page lets go by while it is read.
printf 'pondrix-voice 1\n0 600 60 92 174 70 Why\n600 60000 503 92 209 70 zebra\n' \
  >"$zebra/home_voice.txt"
cp "$5/sound/Claps.mp3" "$zebra/home_voice.mp3"

session_start_display
session_start_service "$2" "$3" "$4"
# With this seed the app's first grown-ups' gate asks 34 + 6.
session_app_options=(--gate-seed 77)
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
# The setting is a parent's: behind the grown-ups' gate.
click 55 48
sleep 0.5
pass_grown_up_gate 40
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

# The page does not cut its own reading short: four seconds and more after it opened it
# is still there, and a swipe to the left takes the child on to the first pondrix. Its
# marker lies on the words of the committed pdx1_voice.txt (pdx1.png is drawn at its own
# size from x 25), in speaking order. Once the picture has slid in, the photographs follow
# the reading until the marker has been seen on three words, with the replay button
# starting it over whenever it is over.
sleep 4.5
expect_no_other_scene
drag 600 500 150 500
expect_scene quespage
reference pondrix1 "$zebra/background.png|768x1024|+0+0" "$zebra/pdx1.png|718x824|+25+0"
expect_picture 06_quespage_1 pondrix1 25 300 718 400
read_marker_boxes "$zebra/pdx1_voice.txt" 25 0 718 824
follow_marker 07_quespage_1 pondrix1 25 0 718 824 3 309 974
expect_no_other_scene
session_end_app
echo "read aloud with the marker on the spoken word in the window"
