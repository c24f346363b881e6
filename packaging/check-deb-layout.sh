#!/usr/bin/env bash
# Unpacks a Tessel .deb into a fresh folder (dpkg -x, as on a clean machine) and checks the installed layout:
# programs, request libraries and installation data in usr/lib/tessel, the programs on the PATH, the udev
# rule, the desktop entry, the icon, the autostart entry and the AppStream metainfo (valid, and agreeing with
# the desktop entry); every program and library stripped; a CJK font recommended for the Chinese language
# files. Needs readelf (binutils) and appstreamcli (Debian package appstream).
# Usage: check-deb-layout.sh [--no-gui] PACKAGE.deb
set -euo pipefail

gui=1
if [ "${1:-}" = "--no-gui" ]; then
  gui=0
  shift
fi
deb="${1:?usage: check-deb-layout.sh [--no-gui] PACKAGE.deb}"

for tool in readelf appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-deb-layout.sh: $tool not found (readelf: Debian package binutils; appstreamcli: appstream)" >&2
    exit 2
  fi
done

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

failures=0
problem() {
  echo "$*"
  failures=$((failures + 1))
}
fail() { problem "MISSING: $*"; }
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
need_file usr/lib/tessel/Links.ini
need_dir usr/lib/tessel/Skins
need_file usr/lib/tessel/Help/index.html
need_dir usr/lib/tessel/Package
# What the desktops' focus watchers need: the KWin script, and both editions of the GNOME Shell extension.
need_file usr/lib/tessel/kwin/tessel-focus.js
for uuid in tessel-focus@example.org tessel-focus-legacy@example.org; do
  need_file "usr/share/gnome-shell/extensions/$uuid/metadata.json"
  need_file "usr/share/gnome-shell/extensions/$uuid/extension.js"
done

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

# Software centres list Tessel from its metainfo; validate-tree also checks it against the desktop entry.
metainfo=usr/share/metainfo/org.example.tessel.metainfo.xml
if [ -f "$root/$metainfo" ]; then
  need_text "$metainfo" '<launchable type="desktop-id">tessel.desktop</launchable>'
else
  fail "$metainfo"
fi
if ! report=$(appstreamcli validate-tree --no-net "$root" 2>&1); then
  problem "INVALID: AppStream metainfo under usr/share/metainfo:"
  echo "$report" | sed 's/^/    /'
fi

# A program or library with a symbol table or debug information was packaged unstripped.
while IFS= read -r -d '' file; do
  magic=""
  IFS= read -r -n 4 magic <"$file" || true
  [ "$magic" = $'\x7fELF' ] || continue
  sections=$(readelf -S -W "$file" 2>/dev/null) || continue # starts like one, but is no ELF file
  if grep -Eq '\] \.(symtab|z?debug_)' <<<"$sections"; then
    problem "UNSTRIPPED: ${file#"$root"/} (symbol table or debug information)"
  fi
done < <(find "$root" -type f -print0)

recommends=$(dpkg-deb -f "$deb" Recommends)
[[ "$recommends" == *fonts-noto-cjk* ]] || fail "Recommends: fonts-noto-cjk (the Chinese language files need a CJK font)"

if [ "$failures" -ne 0 ]; then
  echo "$deb: $failures problem(s) in the package"
  exit 1
fi
echo "$deb: package complete"
