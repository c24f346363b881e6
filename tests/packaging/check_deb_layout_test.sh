#!/usr/bin/env bash
# Runs the package check on .debs made from this build's installed layout. The layout installed with --strip,
# with a control file recommending a CJK font, must pass; each case below doctors one thing in a copy of it and
# the check must fail (exit 1) reporting exactly one problem, on the line the case names.
# Usage: check_deb_layout_test.sh CHECK_SCRIPT BUILD_DIR CMAKE gui|no-gui
set -euo pipefail

check="$1"
build="$2"
cmake="$3"
gui_option=()
[ "$4" = no-gui ] && gui_option=(--no-gui)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

good="$work/good"
DESTDIR="$good" "$cmake" --install "$build" --prefix /usr --strip >/dev/null
mkdir "$good/DEBIAN"
cat >"$good/DEBIAN/control" <<CONTROL
Package: tessel
Version: 0.0.0
Architecture: all
Maintainer: Tessel developers <tessel@example.org>
Recommends: udev, fonts-noto-cjk
Description: package check fixture
CONTROL

metainfo=usr/share/metainfo/org.example.tessel.metainfo.xml

# Each doctor_* changes one thing in the tree given; the build's own programs and libraries are unstripped.
doctor_nothing() { :; }
doctor_unstripped_program() { cp --remove-destination "$build/bin/tesselctl" "$1/usr/lib/tessel/tesselctl"; }
doctor_unstripped_library() { cp --remove-destination "$build/bin/libportmux.so" "$1/usr/lib/tessel/libportmux.so"; }
doctor_metainfo_cut_short() { sed -i '/<\/component>/d' "$1/$metainfo"; }
doctor_metainfo_without_summary() { sed -i '/<summary>/d' "$1/$metainfo"; }
doctor_no_metainfo() { rm "$1/$metainfo"; }
doctor_no_cjk_font() { sed -i 's/^Recommends:.*/Recommends: udev/' "$1/DEBIAN/control"; }

# name | doctor | expected exit status | a line the check must print
cases=(
  "stripped layout|doctor_nothing|0|: package complete"
  "unstripped program|doctor_unstripped_program|1|UNSTRIPPED: usr/lib/tessel/tesselctl "
  "unstripped library|doctor_unstripped_library|1|UNSTRIPPED: usr/lib/tessel/libportmux.so "
  "metainfo cut short|doctor_metainfo_cut_short|1|INVALID: AppStream metainfo"
  "metainfo without summary|doctor_metainfo_without_summary|1|INVALID: AppStream metainfo"
  "no metainfo|doctor_no_metainfo|1|MISSING: $metainfo"
  "no CJK font recommended|doctor_no_cjk_font|1|MISSING: Recommends: fonts-noto-cjk"
)

failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r name doctor want_status want_line <<<"$row"
  tree="$work/tree"
  rm -rf "$tree"
  cp -al "$good" "$tree" # hard links: every doctor replaces a file rather than writing into it
  "$doctor" "$tree"
  dpkg-deb --root-owner-group -Znone --build "$tree" "$work/case.deb" >/dev/null

  status=0
  output="$(bash "$check" "${gui_option[@]}" "$work/case.deb" 2>&1)" || status=$?
  ok=1
  [ "$status" = "$want_status" ] || ok=0
  grep -qF -- "$want_line" <<<"$output" || ok=0
  if [ "$want_status" = 1 ]; then
    grep -qF "case.deb: 1 problem(s)" <<<"$output" || ok=0
  fi
  if [ "$ok" = 1 ]; then
    echo "ok: $name"
  else
    echo "FAILED: $name: wanted exit $want_status and the line '$want_line'; got exit $status:"
    echo "$output" | sed 's/^/    /'
    failed=$((failed + 1))
  fi
done

[ "$failed" -eq 0 ]
