#!/usr/bin/env bash
# Builds the Debian package from the built tree, checks its control fields and contents, checks
# the menu entry and the AppStream metadata with their validators and the package with lintian,
# then unpacks it into a throw-away root and starts the installed program twice under Xvfb with
# a fresh home folder: the first start makes the learner's bank there from the shipped template
# and shows the menu; what is written into that bank is still there after the second start.
# Tools come from scripts/install-deps; without one the test reports itself skipped (exit 77).
# usage: package.sh BUILD_DIR OUT_DIR
set -euo pipefail
# Its tools read and write Chinese file names and texts: a UTF-8 locale, whatever the caller's.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
build=$1
out=$2

for tool in dpkg-deb cpack dpkg-shlibdeps desktop-file-validate appstreamcli lintian sqlite3 Xvfb xdotool \
  import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  fi
done

fail() {
  echo "FAIL: $*"
  exit 1
}

rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
app="" xvfb=""
cleanup() {
  for pid in $app $xvfb; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The package.
cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; fail "cpack failed"; }
debs=("$work"/cpack/prepdesk_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one prepdesk_*.deb, found: ${debs[*]}"
deb=${debs[0]}
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) kB"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = prepdesk ] || fail "Package is $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"
[ "$(field Section)" = education ] || fail "Section is $(field Section)"
[ -n "$(field Maintainer)" ] && [ -n "$(field Installed-Size)" ] || fail "Maintainer or Installed-Size missing"
depends=$(field Depends)
echo "Depends: $depends"
# Libraries found by dpkg-shlibdeps, and what the program loads by name.
for dep in libqt6widgets6 libqt6charts6 libqt6quickwidgets6 libsqlite3-0 libfluidsynth3 libc6 \
  qml6-module-qtquick qml6-module-qtquick-layouts timgm6mb-soundfont fonts-wqy-microhei; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep"
done

# Contents: the program folder under /usr/lib/prepdesk, the desktop files under /usr, nothing else.
dpkg-deb -c "$deb" >"$out/contents.txt"
paths=$(awk '{ print $6 }' "$out/contents.txt")
lib=./usr/lib/prepdesk
for want in $lib/Prepdesk $lib/prepdesk.png $lib/data/QB51846.mdb $lib/data/TEMPLATE $lib/pic/main.qml \
  $lib/pic/menu/MenuButton.qml $lib/sound/ $lib/htm/Lexcorpus.htm $lib/help/ \
  ./usr/share/applications/org.prepdesk.Prepdesk.desktop ./usr/share/metainfo/org.prepdesk.Prepdesk.metainfo.xml \
  ./usr/share/icons/hicolor/48x48/apps/prepdesk.png ./usr/share/icons/hicolor/256x256/apps/prepdesk.png \
  ./usr/share/doc/prepdesk/copyright ./usr/share/doc/prepdesk/changelog.gz ./usr/share/man/man1/prepdesk.1.gz; do
  grep -qxF "$want" <<<"$paths" || fail "the package lacks $want"
done
[ -f "$build/assets/help/zqhelp.chm" ] && { grep -qxF "$lib/zqhelp.chm" <<<"$paths" || fail "the package lacks the help"; }
grep -q "^l.* \./usr/bin/prepdesk -> \.\./lib/prepdesk/Prepdesk$" "$out/contents.txt" ||
  fail "no launcher /usr/bin/prepdesk -> ../lib/prepdesk/Prepdesk"
outside=$(grep -vE '^\./$|^\./usr/$|^\./usr/(bin|lib|share)/' <<<"$paths" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
strays=$(grep -E 'CMakeFiles|cmake|\.o$|\.a$|/tests?/|fixture|make-bank|make-icon|\.mdb-(wal|shm)$|/fonts/|/backup/' \
  <<<"$paths" || true)
[ -z "$strays" ] || fail "build-tree files in the package: $strays"
grep -E " $lib/data/QB51846.mdb\$" "$out/contents.txt" | grep -q '^-rw-r--r-- root/root ' ||
  fail "the shipped bank is not a root-owned read-only file: $(grep QB51846 "$out/contents.txt")"

# The menu entry, the metadata and the package as a whole.
root=$work/root
dpkg-deb -x "$deb" "$root"
entry=$root/usr/share/applications/org.prepdesk.Prepdesk.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
# The desktop ties the program's windows to the entry by their window class (X11); the
# program's desktop file name (its windows' app id on Wayland) is the entry's own name.
wmclass=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wmclass" ] || fail "the menu entry has no StartupWMClass"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.prepdesk.Prepdesk.metainfo.xml" >"$out/appstream.log" 2>&1 ||
  { cat "$out/appstream.log"; fail "appstreamcli validate"; }
lintian --no-tag-display-limit "$deb" >"$out/lintian.log" 2>&1 || true
if grep -q '^E: ' "$out/lintian.log"; then
  cat "$out/lintian.log"
  fail "lintian reports errors"
fi
echo "lintian: $(grep -c '^W: ' "$out/lintian.log" || true) warnings, no errors"

# The installed program, twice, with a home folder of its own.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
unset XDG_DATA_HOME
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
bank=$HOME/.local/share/prepdesk/data/QB51846.mdb
shipped=$(md5sum <"$root/usr/lib/prepdesk/data/QB51846.mdb")

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$work/displayfd" >"$out/xvfb.log" 2>&1 &
xvfb=$!
number=""
read -r -t 20 number <"$work/displayfd" || true
[ -n "$number" ] || { cat "$out/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$number"

# start N: starts the program through the launcher, checks the menu, quits through it.
start() {
  "$root/usr/bin/prepdesk" >"$out/run$1.log" 2>&1 &
  app=$!
  local win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name '^Orvanta$' 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$win" ] || { cat "$out/run$1.log"; fail "start $1: the main window did not appear"; }
  xdotool search --onlyvisible --class "^$wmclass\$" 2>/dev/null | grep -qx "$win" ||
    fail "start $1: the main window's class is not the entry's StartupWMClass $wmclass"
  sleep 3 # let the menu's opening animation settle
  import -window root "$out/run$1-menu.png"
  local colours
  colours=$(convert "$out/run$1-menu.png" -format '%k' info:)
  [ "$colours" -ge 200 ] || fail "start $1: the menu looks blank ($colours colours)"
  xdotool mousemove 840 673 click 1 # the quit button of the menu
  sleep 1
  xdotool key Return # today's plan is not met: OK quits
  for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "start $1: the program did not end after quitting"
  local rc=0
  wait "$app" || rc=$?
  app=""
  [ "$rc" -eq 0 ] || { cat "$out/run$1.log"; fail "start $1: exit code $rc"; }
}

start 1
[ -f "$bank" ] || fail "no bank in the home folder after the first start"
[ -n "$(ls "$(dirname "$bank")/backup/" 2>/dev/null)" ] || fail "no backup beside the learner's bank"
# The learner's answers and study log since the first start.
sqlite3 "$bank" "insert into tab_rz (A1, A2, A3) values ('2026-01-05', 37, 4)" || fail "the bank cannot be written"
start 2
kept=$(sqlite3 "$bank" "select A2 || '/' || A3 from tab_rz where A1 = '2026-01-05'")
[ "$kept" = "37/4" ] || fail "the second start lost what the first wrote (found '$kept')"
[ "$(md5sum <"$root/usr/lib/prepdesk/data/QB51846.mdb")" = "$shipped" ] || fail "the shipped bank was written"
leftover=$(ls "$root/usr/lib/prepdesk/data/")
[ "$leftover" = "$(printf 'QB51846.mdb\nTEMPLATE')" ] || fail "the program folder's data/ changed: $leftover"
echo "1 passed, 0 failed"
