#!/usr/bin/env bash
# A new player's road in a real X window. scripts/run builds the sample content and starts the
# devserver and the client of BUILD (it builds and installs nothing) on a private Xvfb display;
# xdotool moves the pointer and clicks through the download's notice, the title and the terms,
# types the sign-up form with key events and confirms it. The devserver's database must then hold
# the typed player, and the first screen must show. The client's last frame is saved as
# window_sign_up.png in the working directory; a failure also keeps the screen there as
# window_sign_up.xwd and the client's output as window_sign_up.log, and prints the logs' ends.
#
#   sign_up.sh BUILD
#
# Skipped (status 77) where Xvfb, xdotool or sqlite3 are missing: scripts/setup installs them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="$(cd "$1" && pwd)"

for tool in Xvfb xdotool sqlite3; do
  if ! command -v "$tool" >/dev/null; then
    echo "window: skipped: $tool is not installed (scripts/setup installs it from scripts/packages.txt)"
    exit 77
  fi
done

# What the player types, with a slip that Backspace takes back. It keeps to the keyboard's own
# characters: xdotool types any other by binding it to a spare key for a moment, and a client that
# looks the key up after that moment reads nothing. The road test types Japanese.
name="Aoi"
nickname="Aoi-chan"
month=2
day=29

out="$PWD"
work="$(mktemp -d "${TMPDIR:-/tmp}/vesk-window.XXXXXX")"
xvfb=""
run=""
rm -f "$out"/window_sign_up.{png,xwd,log}

say() { echo "window: $*"; }
fail() {
  echo "window: FAILED: $*" >&2
  exit 1
}

# Runs the check "$@" every half second until it holds; fails with WHAT after SECONDS.
wait_for() {
  local what="$1" seconds="$2"
  shift 2
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || fail "$what (waited ${seconds} s)"
    sleep 0.5
  done
}

# Asks the client to quit as closing its window does (SDL turns TERM into a quit); scripts/run then
# stops the devserver it started. What is still running after a minute is killed.
stop_run() {
  [ -n "$run" ] || return 0
  local pid="$run"
  run=""
  kill -TERM "$pid" 2>/dev/null || true
  local end=$((SECONDS + 60))
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
    sleep 0.2
  done
  kill -KILL -- "-$pid" 2>/dev/null || true
  local status=0
  wait "$pid" 2>/dev/null || status=$?
  return "$status"
}

cleanup() {
  local status=$?
  stop_run || true
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    [ -f "$work/Xvfb_screen0" ] && cp "$work/Xvfb_screen0" "$out/window_sign_up.xwd"
    [ -f "$work/run.log" ] && cp "$work/run.log" "$out/window_sign_up.log"
    for log in "$work/run.log" "$work/run/devserver.log" "$work/xvfb.log"; do
      [ -s "$log" ] && { echo "--- $log"; tail -n 40 "$log"; }
    done
  fi
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A private display, its screen the size of the window; -fbdir keeps the screen in a file that the
# checks below look at. Without -noreset the server would start over whenever its last client left,
# as each xdotool call does before the client connects, and refuse connections meanwhile.
Xvfb -displayfd 3 -screen 0 640x1136x24 -nolisten tcp -noreset -fbdir "$work" 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb=$!
wait_for "Xvfb did not start" 30 test -s "$work/display"
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
# The GL driver leaks a little, and in a window it is unloaded before the leak check runs, where the
# suppressions can no longer name it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
say "Xvfb on $DISPLAY"

# The framebuffer file is an XWD image: a header, a colour map, then rows of 32-bit pixels.
fb="$work/Xvfb_screen0"
read -r header_size _ _ _ _ _ _ byte_order _ _ _ bits_per_pixel bytes_per_line _ _ _ _ _ _ colours _ \
  < <(od -An -tu4 --endian=big -N 84 -w84 "$fb")
[ "$bits_per_pixel" -eq 32 ] && [ "$byte_order" -eq 0 ] ||
  fail "unexpected framebuffer layout: $bits_per_pixel bits per pixel, byte order $byte_order"
pixels=$((header_size + colours * 12))

: >"$work/run.log"
setsid "$root/scripts/run" --build "$build" --data "$work/run" --admin \
  --screenshot "$out/window_sign_up.png" >"$work/run.log" 2>&1 &
run=$!

port=""
devserver_port() {
  port="$(sed -n 's/^run: devserver on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$work/run.log")"
  [ -n "$port" ] || { kill -0 "$run" 2>/dev/null || fail "scripts/run ended before the devserver started"; false; }
}
wait_for "the devserver did not start" 240 devserver_port
say "devserver on port $port"

# An admin call to the devserver; prints the reply's body.
admin() {
  local fd
  exec {fd}<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET /_admin/%s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' "$1" >&"$fd"
  sed '1,/^\r$/d' <&"$fd"
  exec {fd}>&-
}
# How many requests of a command (or for a file) the devserver has answered.
requests() { admin "$1" | sed -n 's/.*"requests":\([0-9]*\).*/\1/p'; }
asked() { [ "$(requests "$1")" -ge 1 ] 2>/dev/null; }

window=""
find_window() { window="$(xdotool search --name '^Vesk$' | head -n 1)"; [ -n "$window" ]; }
wait_for "no client window" 120 find_window
while IFS='=' read -r key value; do
  case "$key" in
    X) left="$value" ;;
    Y) top="$value" ;;
    WIDTH) width="$value" ;;
    HEIGHT) height="$value" ;;
  esac
done < <(xdotool getwindowgeometry --shell "$window")
say "window $window at $left,$top, ${width}x$height"

# The stage is 640x1136 design units, scaled to the window; the points below are design units.
click() {
  xdotool mousemove --window "$window" --sync "$(($1 * width / 640))" "$(($2 * height / 1136))" click 1
}
# Whether the screen shows colour RRGGBB at the point, give or take a little blending.
shows() {
  local x=$((left + $1 * width / 640)) y=$((top + $2 * height / 1136)) got
  got="$(od -An -tx1 -j $((pixels + y * bytes_per_line + x * 4)) -N 3 "$fb" | tr -d ' \n')"
  local want="$3" channel
  for channel in 0 2 4; do
    # The file holds blue, green, red.
    local have=$((16#${got:4-channel:2})) expect=$((16#${want:channel:2}))
    [ $((have > expect ? have - expect : expect - have)) -le 16 ] || return 1
  done
}
# Clicks the point every few seconds until the check "$@" holds, as a player taps a control that
# does not answer yet; fails with WHAT after SECONDS.
click_until() {
  local what="$1" seconds="$2" x="$3" y="$4"
  shift 4
  local end=$((SECONDS + seconds)) next=0
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || fail "$what (clicked for ${seconds} s)"
    if [ "$SECONDS" -ge "$next" ]; then
      click "$x" "$y"
      next=$((SECONDS + 3))
    fi
    sleep 0.5
  done
}

pack="$(cd "$work/run/respack" && ls ./*.pack)"
pack="${pack#./}"
click_until "the download's notice did not start the download of $pack" 180 320 696 \
  asked "respack-stats?path=/respack/$pack"
say "the notice's button started the download"

# What the sample content shows: the terms' agree button, the form's name and nickname inputs, the
# confirmation's yes button.
terms_shown() { shows 100 938 efad48; }
form_shown() { shows 500 252 f0f0f0 && shows 500 456 f0f0f0; }
confirmation_shown() { shows 110 830 3d60ad; }
# The first screen, the prologue on the story player: the speaker's plate, the text box and the
# menu button over the first background.
first_screen_shown() {
  shows 100 858 fbe0e3 && shows 320 1060 0f1735 && shows 540 40 4b5c9b
}

click_until "the title did not open the terms" 240 320 568 terms_shown
say "the title opened the terms"
click_until "agreeing to the terms did not open the sign-up form" 60 180 938 form_shown
say "the sign-up form is open"

xdotool windowfocus "$window"
type_into() {
  click "$1" "$2"
  xdotool type --delay 60 "$3"
}
type_into 320 268 "${name}x"
xdotool key BackSpace
type_into 320 472 "$nickname"
type_into 210 676 "$month"
type_into 360 676 "$day"
say "typed \"$name\", \"$nickname\", $month/$day"

# OK at its right-hand side, which lies between the confirmation's two buttons.
click_until "the form did not accept what was typed (no confirmation)" 60 380 842 confirmation_shown
say "the confirmation is open"
click_until "confirming did not sign the player up" 60 190 842 asked "stats?cmd=10110"
say "the devserver took the sign-up"

story_started() { asked "stats?cmd=90310" && first_screen_shown; }
wait_for "the first screen did not show" 120 story_started
say "the first screen shows"

uiid="$(tr -d ' \n' <"$work/run/client/app-storage/uiid")"
player="$(sqlite3 "$work/run/devserver.db" \
  "SELECT given_name, nickname, birth_month, birth_day FROM players WHERE uiid = '$uiid'")"
[ "$player" = "$name|$nickname|$month|$day" ] ||
  fail "the devserver holds \"$player\" for the device, not \"$name|$nickname|$month|$day\""
say "the devserver holds the player: $player"

status=0
stop_run || status=$?
[ "$status" -eq 0 ] || fail "the client ended with status $status after it was asked to quit"
[ -s "$out/window_sign_up.png" ] || fail "the client saved no last frame"
say "the client quit; its last frame is $out/window_sign_up.png"
