#!/usr/bin/env bash
# Unpacks a Tessel .deb into a fresh folder (dpkg -x, as on a clean machine) and checks the installed layout:
# programs, request libraries and installation data in usr/lib/tessel, the programs on the PATH, the udev
# rule, the desktop entry, the icon and the autostart entry. Usage: check-deb-layout.sh [--no-gui] PACKAGE.deb
set -euo pipefail

gui=1
if [ "${1:-}" = "--no-gui" ]; then
  gui=0
  shift
fi
deb="${1:?usage: check-deb-layout.sh [--no-gui] PACKAGE.deb}"

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

failures=0
fail() {
  echo "MISSING: $*"
  failures=$((failures + 1))
}
need_file() { [ -f "$root/$1" ] || fail "$1"; }
need_dir() { [ -d "$root/$1" ] || fail "$1/"; }
need_text() { grep -q -- "$2" "$root/$1" 2>/dev/null || fail "$1 containing '$2'"; }
# A program on the PATH: a link in usr/bin that leads to the program in usr/lib/tessel.
need_on_path() {
  local link="usr/bin/$1"
  if [ ! -L "$root/$link" ]; then
    fail "$link (link)"
  elif [ "$(readlink -f "$root/$link")" != "$(readlink -f "$root/usr/lib/tessel/$1")" ]; then
    fail "$link -> ../lib/tessel/$1"
  fi
}

programs=(tesselctl)
[ "$gui" = 1 ] && programs+=(tessel)
for program in "${programs[@]}"; do
  [ -x "$root/usr/lib/tessel/$program" ] || fail "usr/lib/tessel/$program (executable)"
  need_on_path "$program"
done

need_file usr/lib/tessel/libportmux.so
need_file usr/lib/tessel/libportmux-sim.so
for lang in Lang0409 Lang0804 Lang0404 Lang040C; do need_file "usr/lib/tessel/$lang.ini"; done
need_dir usr/lib/tessel/Skins
need_file usr/lib/tessel/Help/index.html
need_dir usr/lib/tessel/Package

rules=$(cd "$root" && ls usr/lib/udev/rules.d/*tessel*.rules 2>/dev/null | head -n 1 || true)
if [ -z "$rules" ]; then
  fail "usr/lib/udev/rules.d/NN-tessel.rules"
else
  number=$(basename "$rules" | cut -d- -f1)
  [ "$((10#$number))" -lt 70 ] || fail "a udev rule numbered below 70 (found $rules)"
  for text in 'SUBSYSTEM=="hidraw"' '"0c45"' '"672e"' 'TAG+="uaccess"'; do need_text "$rules" "$text"; done
fi

need_text usr/share/applications/tessel.desktop "Exec=tessel"
need_text usr/share/applications/tessel.desktop "Icon=tessel"
need_file usr/share/icons/hicolor/scalable/apps/tessel.svg
need_text etc/xdg/autostart/tessel.desktop "Exec=tessel /Start"

if [ "$failures" -ne 0 ]; then
  echo "$deb: $failures problem(s) in the installed layout"
  exit 1
fi
echo "$deb: layout complete"
