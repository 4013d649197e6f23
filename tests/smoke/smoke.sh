#!/usr/bin/env bash
# Starts the installed program under Xvfb on a fresh program folder, checks that the menu is
# drawn, quits through the menu's own button, and checks that the program ends cleanly. Then
# runs it natively on Wayland (wayland.sh): windows and messages over their openers, dragging.
# Tools: Xvfb (xvfb), xdotool, import and convert (imagemagick), weston, all installed by
# scripts/install-deps; without one the test reports itself skipped (exit 77).
# usage: smoke.sh BUILD_DIR OUT_DIR
set -euo pipefail
# Its tools read and write Chinese file names and texts: a UTF-8 locale, whatever the caller's.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
build=$1
out=$2

for tool in Xvfb xdotool import convert cmake; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  fi
done

mkdir -p "$out"
prog=$(mktemp -d)
app="" xvfb="" weston=""
cleanup() {
  for pid in $app $weston $xvfb; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$prog"
}
trap cleanup EXIT
cmake --install "$build" --prefix "$prog" >/dev/null

# start_xvfb WxH: a display of that size as $DISPLAY. Xvfb picks a free display itself and writes
# its number to the pipe once it accepts clients; the read ends early (empty) if Xvfb exits first.
start_xvfb() {
  rm -f "$prog/displayfd"
  mkfifo "$prog/displayfd"
  Xvfb -displayfd 3 -screen 0 "$1x24" -dpi 96 -nolisten tcp 3>"$prog/displayfd" >"$out/xvfb.log" 2>&1 &
  xvfb=$!
  local number=""
  read -r -t 20 number <"$prog/displayfd" || true
  if [ -z "$number" ]; then
    echo "FAIL: Xvfb did not start"
    cat "$out/xvfb.log"
    exit 1
  fi
  export DISPLAY=":$number"
}
start_xvfb 1024x768
export XDG_RUNTIME_DIR="$prog/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

"$prog/Prepdesk" >"$out/smoke.log" 2>&1 &
app=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --onlyvisible --name '^Orvanta$' 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
[ -n "$win" ] || { echo "FAIL: the main window did not appear"; cat "$out/smoke.log"; exit 1; }
sleep 3 # let the menu's opening animation settle
import -window root "$out/smoke-menu.png"
colours=$(convert "$out/smoke-menu.png" -format '%k' info:)
if [ "$colours" -lt 200 ]; then
  echo "FAIL: the menu looks blank ($colours colours)"
  exit 1
fi

# The quit button sits in the lower right card of the menu.
xdotool mousemove 840 673 click 1
sleep 1
import -window root "$out/smoke-quit.png"
# Today's plan is not met in a fresh bank: the program asks; OK (the default) ends it.
xdotool key Return
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then
  echo "FAIL: the program did not end after quitting"
  exit 1
fi
rc=0
wait "$app" || rc=$?
app=""
[ "$rc" -eq 0 ] || { echo "FAIL: exit code $rc"; cat "$out/smoke.log"; exit 1; }
echo "X11: passed"

# The same program folder (its bank now has a day's start behind it), natively on Wayland. Weston
# draws into a window of 1024x768 on a display a little larger, so that the pointer can leave its
# window and come back (see wayland.sh).
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
start_xvfb 1100x820
source "$(dirname "$0")/wayland.sh"
echo "2 passed, 0 failed"
