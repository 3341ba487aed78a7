# A session of the real app in a real X window, for the window tests (sourced).
#
# Starts its own virtual X server (Xvfb picks a free display), the content service on
# 127.0.0.1 with the demo packages, and `pondrix` in a window of the given size; then
# drives the window with real mouse clicks (xdotool), photographs it (ImageMagick's
# import) and follows the scene switches in the app's debug log ("DEBUG: scene: NAME").
#
# Positions are content units (768x1024) and are stretched to the window here, so a
# script reads like the screens' own layout. Every wait polls against a deadline,
# the whole session ends after at most WINDOW_SESSION_SECONDS, and every process it
# started is stopped on exit. The bounds stop a hang; they time nothing: a session takes
# about 30 s, and several times that on a loaded machine (every photograph is a process).

WINDOW_SESSION_SECONDS=180
readonly kSkip=77

session_fail() {
  echo "FAILED: $*" >&2
  if [ -n "${session_work:-}" ] && [ -f "$session_work/app.log" ]; then
    echo "--- the app's console (last lines) ---" >&2
    tail -n 30 "$session_work/app.log" >&2
  fi
  exit 1
}

# Skips the test (exit 77) when a tool the session needs is missing.
session_require_tools() {
  local tool missing=()
  for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIPPED: the window tests need ${missing[*]} (packages xvfb, xdotool, imagemagick)"
    exit "$kSkip"
  fi
}

session_pids=()
session_app_pid=""

stop_process() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# The app first (it still talks to the X server and the service), the X server last.
session_stop() {
  local pid
  [ -z "$session_app_pid" ] || stop_process "$session_app_pid"
  session_app_pid=""
  for pid in "${session_pids[@]}"; do stop_process "$pid"; done
  session_pids=()
}

# session_begin WORK: a fresh working folder; the deadline starts now.
session_begin() {
  session_work="$1"
  session_deadline=$((SECONDS + WINDOW_SESSION_SECONDS))
  rm -rf "$session_work"
  mkdir -p "$session_work/documents" "$session_work/temp" "$session_work/shots" \
    "$session_work/refs"
  trap session_stop EXIT
  trap 'exit 1' INT TERM
}

# The deadline of a wait of at most $1 seconds, never past the session's own.
deadline_in() {
  local give_up=$((SECONDS + $1))
  [ "$give_up" -lt "$session_deadline" ] && echo "$give_up" || echo "$session_deadline"
}

session_start_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$session_work/display" >"$session_work/xvfb.log" 2>&1 &
  session_pids=("$!" "${session_pids[@]}")
  local give_up; give_up="$(deadline_in 15)"
  while [ ! -s "$session_work/display" ]; do
    [ "$SECONDS" -lt "$give_up" ] || session_fail "Xvfb did not start: $(cat "$session_work/xvfb.log")"
    sleep 0.1
  done
  DISPLAY=":$(head -n 1 "$session_work/display")"
  export DISPLAY
}

# session_start_service PONDRIX_CONTENT PUBLISH_DEMO DEMO_SOURCES: sets session_url.
session_start_service() {
  local content="$1" publish="$2" sources="$3"
  "$publish" "$content" "$session_work/data" "$sources" >"$session_work/publish.log" 2>&1 ||
    session_fail "publishing the demo packages: $(cat "$session_work/publish.log")"
  "$content" serve --data "$session_work/data" --bind 127.0.0.1 --port 0 \
    >"$session_work/service.log" 2>&1 &
  local pid=$!
  session_pids=("$pid" "${session_pids[@]}")
  local give_up; give_up="$(deadline_in 15)"
  session_url=""
  while [ -z "$session_url" ]; do
    session_url="$(sed -n 's/^listening on \(http:[^ ]*\).*/\1/p' "$session_work/service.log" | head -n 1)"
    [ -n "$session_url" ] && break
    kill -0 "$pid" 2>/dev/null || session_fail "the content service ended: $(cat "$session_work/service.log")"
    [ "$SECONDS" -lt "$give_up" ] || session_fail "the content service did not start"
    sleep 0.1
  done
  case "$session_url" in */) ;; *) session_url="$session_url/" ;; esac
}

# Options the next session_start_app adds to the app's command line.
session_app_options=()

# session_start_app PONDRIX RESOURCES WIDTHxHEIGHT: waits for the window and the intro.
session_start_app() {
  local pondrix="$1"
  session_resources="$2"
  session_width="${3%x*}"
  session_height="${3#*x}"
  session_fit "$session_width" "$session_height"
  # The X and GL client libraries leave allocations behind at exit; the app's own leaks
  # are checked by the suites on the dummy video driver.
  SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS=detect_leaks=0 \
    "$pondrix" --window "$3" --documents "$session_work/documents" --temp "$session_work/temp" \
    --resources "$session_resources" --service-url "$session_url" --probe-url "$session_url" \
    --push-url "$session_url" --site-url "$session_url" --log-level debug \
    "${session_app_options[@]}" \
    >"$session_work/app.log" 2>&1 &
  session_app_pid=$!
  local give_up; give_up="$(deadline_in 20)"
  session_window="$(timeout $((give_up > SECONDS ? give_up - SECONDS : 1)) xdotool search --sync --name '^Pondrix$' | head -n 1)"
  [ -n "$session_window" ] || session_fail "no window named Pondrix appeared"
  session_scenes_seen=0
  expect_scene flair
}

# Ends the app as the system would (SIGTERM closes the window) and checks that it
# left cleanly, with no sanitizer report.
session_end_app() {
  kill -TERM "$session_app_pid"
  local status=0
  wait "$session_app_pid" || status=$?
  session_app_pid=""
  [ "$status" -eq 0 ] || session_fail "the app ended with status $status"
  if grep -q "runtime error\|ERROR: AddressSanitizer" "$session_work/app.log"; then
    session_fail "a sanitizer reported a fault"
  fi
}

# session_fit W H: where the app puts its 768x1024 content in a window of W by H pixels
# (platform/backends/sdl/content_fit.cpp): scaled by the smaller ratio, rounded to whole
# pixels, centred between bars of the backdrop colour. Sets fit_x fit_y fit_w fit_h.
session_fit() {
  if [ $(($1 * 1024)) -le $(($2 * 768)) ]; then
    fit_w="$1" fit_h=$(((1024 * $1 + 384) / 768))
  else
    fit_w=$(((768 * $2 + 512) / 1024)) fit_h="$2"
  fi
  fit_x=$((($1 - fit_w) / 2)) fit_y=$((($2 - fit_h) / 2))
}
readonly kBackdrop="rgb(38,60,66)"

# Content x or y to window pixels.
wx() { echo $((fit_x + $1 * fit_w / 768)); }
wy() { echo $((fit_y + $1 * fit_h / 1024)); }

# A tool that talks to the X server is given a few seconds, never more.
x_tool() { timeout 10 "$@"; }

click() {
  x_tool xdotool mousemove --window "$session_window" "$(wx "$1")" "$(wy "$2")" click 1
}

# drag X1 Y1 X2 Y2: press, move there in small steps, lift.
drag() {
  local steps=10 i
  x_tool xdotool mousemove --window "$session_window" "$(wx "$1")" "$(wy "$2")" mousedown 1
  for i in $(seq 1 "$steps"); do
    x_tool xdotool mousemove --window "$session_window" \
      "$(wx $(($1 + ($3 - $1) * i / steps)))" "$(wy $(($2 + ($4 - $2) * i / steps)))"
    sleep 0.03
  done
  x_tool xdotool mouseup 1
}

# expect_scene NAME: the next scene switch on the console is to NAME.
expect_scene() {
  local want="$1" give_up got
  give_up="$(deadline_in 15)"
  while :; do
    got="$(sed -n 's/^DEBUG: scene: //p' "$session_work/app.log" | sed -n "$((session_scenes_seen + 1))p")"
    [ -n "$got" ] && break
    kill -0 "$session_app_pid" 2>/dev/null || session_fail "the app ended while waiting for $want"
    [ "$SECONDS" -lt "$give_up" ] || session_fail "no switch to $want (still in scene $(current_scene))"
    sleep 0.05
  done
  session_scenes_seen=$((session_scenes_seen + 1))
  [ "$got" = "$want" ] || session_fail "expected a switch to $want, the app switched to $got"
  echo "scene $want"
}

# expect_packages_listed: the packages screen shown last has laid out its rows, which it
# does off the frame loop after the switch; a tap on a row before then finds none.
expect_packages_listed() {
  local give_up visits
  give_up="$(deadline_in 15)"
  visits="$(sed -n 's/^DEBUG: scene: //p' "$session_work/app.log" | head -n "$session_scenes_seen" |
    grep -c '^index_menu2$')"
  until [ "$(grep -c '^DEBUG: packages: .* rows listed$' "$session_work/app.log")" -ge "$visits" ]; do
    [ "$SECONDS" -lt "$give_up" ] || session_fail "the packages screen listed no rows"
    sleep 0.05
  done
}

current_scene() {
  sed -n 's/^DEBUG: scene: //p' "$session_work/app.log" | tail -n 1
}

# The scene switches are all expected: none happened beyond the ones checked.
expect_no_other_scene() {
  local count
  count="$(grep -c '^DEBUG: scene: ' "$session_work/app.log")"
  [ "$count" -eq "$session_scenes_seen" ] ||
    session_fail "unexpected switches: $(sed -n 's/^DEBUG: scene: //p' "$session_work/app.log" | tail -n +$((session_scenes_seen + 1)) | tr '\n' ' ')"
}

shot() {
  x_tool import -window "$session_window" "$session_work/shots/$1.png" ||
    session_fail "import could not photograph the window"
}

# reference NAME LAYERS...: a 768x1024 picture in content units, made from resource
# pictures, each layer "FILE|WxH|+X+Y" (drawn at that size and place) over white, then
# put into the window's size as the app puts its content there, between bars.
reference() {
  local name="$1" layer file size place args=()
  shift
  for layer in "$@"; do
    IFS='|' read -r file size place <<<"$layer"
    [ -f "$file" ] || session_fail "reference picture $file is missing"
    args+=("(" "$file" -resize "$size!" ")" -geometry "$place" -composite)
  done
  convert -size "${session_width}x${session_height}" "xc:$kBackdrop" \
    \( -size 768x1024 xc:white "${args[@]}" -alpha off -resize "${fit_w}x${fit_h}!" \) \
    -geometry "+$fit_x+$fit_y" -composite "$session_work/refs/$name.png"
}

# distortion SHOT REF X Y W H: the RMSE (0..1) of the content region in both pictures.
distortion() {
  local x0 y0 x1 y1 crop
  x0=$(($(wx "$3") + 1))
  y0=$(($(wy "$4") + 1))
  x1=$(($(wx $(($3 + $5))) - 1))
  y1=$(($(wy $(($4 + $6))) - 1))
  crop="$((x1 - x0))x$((y1 - y0))+$x0+$y0"
  # Blurred, so that a picture placed half a pixel off or resampled by another filter
  # still counts as the same picture.
  convert "$1" -alpha off -crop "$crop" +repage -blur 0x2 \
    \( "$2" -crop "$crop" +repage -blur 0x2 \) \
    -metric RMSE -compare -format '%[distortion]' info: 2>/dev/null
}

# expect_picture SHOT REF X Y W H [LIMIT]: photographs the window until the content
# region X Y W H shows the reference there (the screen may still be sliding in or
# fading), that is until their distortion is below LIMIT. The last photograph stays
# as shots/SHOT.png.
expect_picture() {
  local name="$1" ref="$session_work/refs/$2.png" region=("$3" "$4" "$5" "$6")
  local limit="${7:-0.06}" give_up d
  give_up="$(deadline_in 8)"
  while :; do
    shot "$name"
    d="$(distortion "$session_work/shots/$name.png" "$ref" "${region[@]}")"
    awk -v d="$d" -v limit="$limit" 'BEGIN { exit !(d != "" && d < limit) }' && break
    [ "$SECONDS" -lt "$give_up" ] ||
      session_fail "shots/$name.png does not show refs/$2.png in content region ${region[*]} (distortion $d)"
    sleep 0.1
  done
  echo "  $name: shows $2 at content ${region[*]}, distortion $d"
}

# hold_at X Y SECONDS: the mouse button kept down, then let go.
hold_at() {
  x_tool xdotool mousemove --window "$session_window" "$(wx "$1")" "$(wy "$2")" mousedown 1
  sleep "$3"
  x_tool xdotool mouseup 1
}

# pass_grown_up_gate ANSWER: types ANSWER on the open grown-ups' gate's keys (1 2 3 / 4 5 6
# / 7 8 9 / clear 0) and holds its button past the three seconds. The app's --gate-seed
# fixes the sums, so that a session knows the answer.
pass_grown_up_gate() {
  local digit place
  for digit in $(echo "$1" | grep -o .); do
    place=$((digit == 0 ? 10 : digit - 1))
    click $((384 + 120 * (place % 3 - 1))) $((415 + 80 * (place / 3)))
  done
  hold_at 384 760 3.6
}

# expect_colour NAME X Y R G B: the content point X Y of the last shots/NAME.png is that
# colour, each channel within 40.
expect_colour() {
  local got
  got="$(convert "$session_work/shots/$1.png" -alpha off \
    -format "%[fx:int(255*p{$(wx "$2"),$(wy "$3")}.r)] %[fx:int(255*p{$(wx "$2"),$(wy "$3")}.g)] %[fx:int(255*p{$(wx "$2"),$(wy "$3")}.b)]" info:)"
  read -r r g b <<<"$got"
  awk -v r="$r" -v g="$g" -v b="$b" -v R="$4" -v G="$5" -v B="$6" \
    'BEGIN { exit !((r - R) ^ 2 <= 1600 && (g - G) ^ 2 <= 1600 && (b - B) ^ 2 <= 1600) }' ||
    session_fail "content ($2, $3) of shots/$1.png is $got, not $4 $5 $6"
}

# expect_bars NAME: the window beside the content (left and right, or above and below)
# shows the backdrop colour in the last shots/NAME.png.
expect_bars() {
  local points=() point colour
  [ "$fit_x" -lt 4 ] || points+=("$((fit_x / 2)),$((session_height / 2))"
    "$((session_width - 1 - fit_x / 2)),$((session_height / 2))")
  [ "$fit_y" -lt 4 ] || points+=("$((session_width / 2)),$((fit_y / 2))"
    "$((session_width / 2)),$((session_height - 1 - fit_y / 2))")
  [ ${#points[@]} -gt 0 ] || session_fail "a window of the content's shape has no bars"
  for point in "${points[@]}"; do
    colour="$(convert "$session_work/shots/$1.png" -alpha off -format "%[pixel:p{$point}]" info:)"
    [ "$(convert xc:"$colour" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)" \
      = "$(convert xc:"$kBackdrop" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)" ] ||
      session_fail "window point $point of shots/$1.png is $colour, not the backdrop $kBackdrop"
  done
}

# expect_white NAME X Y: the content point X Y is white in the last shots/NAME.png.
expect_white() {
  local darkest
  darkest="$(convert "$session_work/shots/$1.png" -alpha off \
    -format "%[fx:int(255*min(p{$(wx "$2"),$(wy "$3")}.r,min(p{$(wx "$2"),$(wy "$3")}.g,p{$(wx "$2"),$(wy "$3")}.b)))]" info:)"
  [ "${darkest:-0}" -ge 245 ] ||
    session_fail "content ($2, $3) of shots/$1.png is not white (darkest channel $darkest)"
}
