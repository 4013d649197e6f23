# The smoke test's native Wayland run; smoke.sh sources it with its Xvfb running ($DISPLAY) and
# the program installed in $prog.
#
# Weston draws into that Xvfb (its X11 backend), so that xdotool's clicks and keys reach it as
# a learner's pointer and keyboard; the program runs with Qt's Wayland plugin and no X display.
# What the compositor does with the windows comes from the compositor itself: weston-debug's
# scene graph lists every window with its title, app id and place, topmost first.
#
# The run: start page -> 科目一 (the chapter catalog) -> 练习新题 on a subject (a message over the
# catalog) -> clicks on the start page and on the catalog (the message stays on top) -> Escape
# (the message goes) -> the catalog dragged by its title band (the compositor moves it) -> a
# chapter's practice (the catalog steps aside; the practice window belongs to the start page)
# -> dragged aside -> 完成 without an answer (the program's own message) -> a click on the start
# page (message, practice window, start page stay in that order) -> Escape on each window ->
# quit through the menu, Enter answers 确定. Skipped (77) only when Weston cannot start.

for tool in weston weston-debug; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  fi
done

wl=$prog/wayland
rm -f "$out"/wayland-*.png
mkdir -p "$wl/run" && chmod 700 "$wl/run"
cat >"$wl/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
panel-position=none
locking=false
INI
XDG_RUNTIME_DIR=$wl/run weston --config="$wl/weston.ini" --backend=x11-backend.so --use-pixman --debug \
  --socket=wayland-smoke --width=1024 --height=768 >"$out/weston.log" 2>&1 &
weston=$!
for _ in $(seq 100); do
  [ -S "$wl/run/wayland-smoke" ] && break
  kill -0 "$weston" 2>/dev/null || break
  sleep 0.1
done
if ! [ -S "$wl/run/wayland-smoke" ]; then
  echo "SKIP: Weston did not start: $(tail -n 3 "$out/weston.log")"
  exit 77
fi
export XDG_RUNTIME_DIR=$wl/run WAYLAND_DISPLAY=wayland-smoke

env -u DISPLAY QT_QPA_PLATFORM=wayland "$prog/Prepdesk" >"$out/wayland.log" 2>&1 &
app=$!

# The program's windows as the compositor stacks them, topmost first, one a line:
# title, left, top, right, bottom, app id (tab-separated).
windows() {
  weston-debug scene-graph 2>/dev/null | awk -v pid="$app" '
    /role xdg_toplevel, PID / && index($0, "PID " pid ",") {
      t = $0; sub(/.*top-level window \047/, "", t)
      id = t; sub(/\047 of .*/, "", t); sub(/.*\047 of /, "", id); sub(/, 0x.*/, "", id)
      getline; gsub(/[(),]/, " "); print t "\t" $2 "\t" $3 "\t" $5 "\t" $6 "\t" id
    }'
}
titles() { windows | cut -f1; }
order() { titles | paste -sd' ' -; }
# rect TITLE: "left top right bottom" of the topmost window of that title.
rect() { windows | awk -F'\t' -v t="$1" '$1 == t && !n++ { print $2, $3, $4, $5 }'; }
shot() { import -window root "$out/wayland-$1.png"; }
fail() {
  shot failed
  echo "FAIL (Wayland): $*"
  echo "windows, topmost first:"
  windows
  tail -n 20 "$out/wayland.log"
  exit 1
}
shown() { grep -xF "$1" <<<"$(titles)" >/dev/null; }
# wait_for TITLE [gone]: until a window of that title is shown (or gone).
wait_for() {
  for _ in $(seq 100); do
    # A window just shown takes no input for a double-click interval: act as a person would,
    # a moment after it appears.
    if [ "${2:-}" = gone ]; then shown "$1" || return 0; else shown "$1" && sleep 0.6 && return 0; fi
    kill -0 "$app" 2>/dev/null || fail "the program ended while waiting for '$1' ${2:-}"
    sleep 0.1
  done
  fail "no window '$1' ${2:-shown}"
}
# above UPPER LOWER: the window UPPER is stacked over LOWER.
above() {
  local all u l
  all=$(titles)
  u=$(grep -nxF "$1" <<<"$all" | sed -n '1s/:.*//p')
  l=$(grep -nxF "$2" <<<"$all" | sed -n '1s/:.*//p')
  [ -n "$u" ] && [ -n "$l" ] && [ "$u" -lt "$l" ]
}
# click_outside LEFT TOP RIGHT BOTTOM X Y [X Y ...]: clicks the first point not in the rectangle.
click_outside() {
  local x1=$1 y1=$2 x2=$3 y2=$4
  shift 4
  while [ $# -ge 2 ]; do
    if [ "$1" -lt "$x1" ] || [ "$1" -ge "$x2" ] || [ "$2" -lt "$y1" ] || [ "$2" -ge "$y2" ]; then
      xdotool mousemove "$1" "$2" click 1
      sleep 0.5
      return
    fi
    shift 2
  done
  fail "no free point to click"
}
# drag X Y DX DY: presses at X Y, moves past the drag distance, then by DX DY, and releases.
drag() {
  xdotool mousemove "$1" "$2" mousedown 1 sleep 0.2 mousemove $(($1 + 8)) $(($2 + 8)) sleep 0.2 \
    mousemove $(($1 + $3 / 2)) $(($2 + $4 / 2)) sleep 0.2 mousemove $(($1 + $3)) $(($2 + $4)) sleep 0.3 mouseup 1
  sleep 0.5
}

start=Orvanta catalog=章节练习 message=提示
wait_for "$start"
id=$(windows | awk -F'\t' -v t="$start" '$1 == t { print $6 }')
[ "$id" = org.prepdesk.Prepdesk ] || fail "the start page's app id is '$id', not the desktop entry's name"
sleep 2 # the menu settles

# Weston's X11 backend learns where the pointer is only when the pointer enters its window; the
# pointer starts inside it, so it is taken out and brought back first (else every press lands at
# 0,0 for the compositor).
xdotool mousemove 1080 800 sleep 0.3 mousemove 512 384 sleep 0.3

# The chapter catalog (1000x700 in the 1024 arrangement) from 科目一, over the start page.
xdotool mousemove 185 205 click 1
wait_for "$catalog"
read -r cx cy cx2 cy2 <<<"$(rect "$catalog")"
above "$catalog" "$start" || fail "the catalog is not over the start page: $(order)"

# 练习新题 on the first row, a subject: a message over the catalog.
xdotool mousemove $((cx + 880)) $((cy + 372)) click 1
wait_for "$message"
read -r mx my mx2 my2 <<<"$(rect "$message")"
# Clicks on the start page (in the rows the catalog leaves free above or below it) and on the
# catalog: the compositor keeps each child window over its opener.
free=$((cy >= 768 - cy2 ? cy / 2 : (cy2 + 768) / 2))
click_outside "$mx" "$my" "$mx2" "$my2" 512 "$free" 20 "$free" 1000 "$free"
click_outside "$mx" "$my" "$mx2" "$my2" $((cx + 500)) $((cy + 28)) $((cx + 60)) $((cy + 660))
shot clicked-openers
above "$message" "$catalog" && above "$catalog" "$start" ||
  fail "a click on an opener raised it over its message: $(order)"

# Escape answers the message (its only button) and it goes.
xdotool key Escape
wait_for "$message" gone

# The catalog dragged by its title band: the compositor moves it as far as the pointer went.
tx=$((cx < 12 ? 20 : 2)) ty=$((cy < 34 ? 60 : 8))
drag $((cx + 300)) $((cy + 28)) $((tx - cx)) $((ty - cy))
read -r nx ny _ <<<"$(rect "$catalog")"
[ "$nx" -eq "$tx" ] && [ "$ny" -eq "$ty" ] ||
  fail "the catalog was dragged from $cx,$cy to $tx,$ty but is at $nx,$ny"
cx=$tx cy=$ty

# A chapter's practice: the catalog steps aside, the practice window (the size of the screen,
# untitled) belongs to the start page.
xdotool mousemove $((cx + 178)) $((cy + 189)) click 1 sleep 0.3 mousemove $((cx + 880)) $((cy + 372)) click 1
wait_for "$catalog" gone
practice=""
for _ in $(seq 50); do
  practice=$(titles | sed -n 1p)
  [ -n "$practice" ] && [ "$practice" != "$start" ] && break
  sleep 0.1
done
[ -n "$practice" ] && [ "$practice" != "$start" ] || fail "no practice window over the start page: $(order)"
sleep 0.6 # as a person would, a moment after it appears
read -r px py _ <<<"$(rect "$practice")"
# Dragged 300 to the right by its title band, it leaves the start page free on the left.
drag $((px + 500)) $((py + 25)) 300 0
read -r nx ny _ <<<"$(rect "$practice")"
[ "$nx" -eq $((px + 300)) ] || fail "the practice window was dragged to $((px + 300)) but is at $nx"
px=$nx
# 完成 without an answer: the program's own message, over the practice window.
xdotool mousemove $((px + 270)) $((py + 741)) click 1
wait_for "$message"
read -r mx my mx2 my2 <<<"$(rect "$message")"
click_outside "$mx" "$my" "$mx2" "$my2" 15 745 15 20 150 745
shot practice-message
above "$message" "$practice" && above "$practice" "$start" ||
  fail "a click on the start page raised it over the practice window or its message: $(order)"

# Escape: the message goes; then (the practice window clicked, as the start page had the
# keyboard) the practice window; the catalog comes back over the start page.
xdotool key Escape
wait_for "$message" gone
xdotool mousemove $((px + 500)) $((py + 400)) click 1 sleep 0.3 key Escape
wait_for "$catalog"
above "$catalog" "$start" || fail "the catalog came back under the start page: $(order)"
xdotool key Escape
wait_for "$catalog" gone

# Quitting: the plan question; Enter answers 确定 and the program ends.
xdotool mousemove 840 673 click 1
wait_for "$message"
shot quit
xdotool key Return
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end after quitting"
rc=0
wait "$app" || rc=$?
app=""
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "Wayland: passed"
