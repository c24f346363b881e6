#!/usr/bin/env bash
# Takes the screenshots in docs/screenshots of the running program: the real `tessel` on the simulated keyboard,
# on a virtual X screen (Xvfb), driven by xdotool and photographed by tessel_screen_grab, each picture cropped to
# the window it shows. `make screenshots` runs it after the build.
#
#   scripts/screenshots.sh [OUTPUT_FOLDER]      (default: docs/screenshots)
#
# Everything runs as a fresh user in a temporary folder: the simulated keyboard is prepared with tesselctl
# beforehand (a few remapped keys, a recorded macro, the per-key effect), so the pictures do not depend on the
# settings of whoever runs it, and nothing outside the output folder is written.
#
# A picture of another dialog: add a line to the list at the end, `dialog_shot CONTROL NAME` for a dialog a
# control of the main window opens (the control's name in data/Skins/Main.ini), `menu_shot ITEM NAME` for one
# that an item of the button menu opens; each writes NAME.png and closes the dialog again.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${TESSEL_BIN:-$root/build/bin}
grab=${TESSEL_SCREEN_GRAB:-$root/build/tools/tessel_screen_grab}
out=$(mkdir -p "${1:-$root/docs/screenshots}" && cd "${1:-$root/docs/screenshots}" && pwd)
skins=$bin/Skins
screen_size=1600x1000x24
settle=1.5  # seconds a window is given to draw after a change

for tool in Xvfb xdotool "$bin/tessel" "$bin/tesselctl" "$grab"; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (make build; scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/tessel.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 "$screen_size" -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# A fresh user in English, away from the session bus of whoever runs this.
mkdir -p "$work/home" && mkdir -m 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_STATE_HOME=$work/home/.local/state
export XDG_RUNTIME_DIR=$work/runtime TESSEL_SIM_STATE=$work/sim.state TESSEL_NO_ERROR_DIALOG=1
export LANG=en_US.UTF-8 LANGUAGE=en
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

# The keyboard: a few remapped keys of profile 1 and a recorded macro on G6.
cat >"$work/keys.json" <<'EOF'
{
  "schema": "tessel-config",
  "version": 1,
  "blocks": [
    {
      "block": 0,
      "keys": [
        { "key": "Caps Lock", "kind": "key", "sends": "Left Ctrl" },
        { "key": "A", "kind": "key", "sends": "B" },
        { "key": "F9", "kind": "media", "media": "Play/Pause" },
        { "key": "F10", "kind": "media", "media": "Mute" },
        { "key": "F11", "kind": "media", "media": "Volume down" },
        { "key": "F12", "kind": "media", "media": "Volume up" },
        { "key": "Pause", "kind": "key", "sends": "Left button" },
        { "key": "G6 (bank A)", "kind": "macro", "macro": 1 }
      ]
    }
  ],
  "macros": [
    {
      "id": 1, "name": "Greeting", "playCount": 1,
      "steps": [
        { "key": "Left Shift", "action": "press", "delay": 40 },
        { "key": "H", "action": "press", "delay": 60 },
        { "key": "H", "action": "release", "delay": 30 },
        { "key": "Left Shift", "action": "release", "delay": 20 },
        { "key": "I", "action": "press", "delay": 70 },
        { "key": "I", "action": "release", "delay": 0 }
      ]
    }
  ]
}
EOF
"$bin/tesselctl" --simulate --direct restore "$work/keys.json" >/dev/null
# The per-key effect with the first user mode, whose keys the lighting picture paints in orange (the mode's user
# colour in its light-mode file, which this command makes).
"$bin/tesselctl" --simulate --direct light --effect 5 --mode 1 >/dev/null
modes=$XDG_DATA_HOME/Morvane/UserDengColor_0.userd
awk '/^\[/ { section = $0 } section == "[Mode0]" && /^color=/ { $0 = "color=255,110,0" } { print }' "$modes" >"$work/modes"
mv "$work/modes" "$modes"

# A few per-application rules for the rules dialog.
"$bin/tesselctl" --direct rules add --app Firefox --exe firefox-esr --profile 2 >/dev/null
"$bin/tesselctl" --direct rules add --app steam_app_570 --title "Dota 2" --profile 3 >/dev/null
"$bin/tesselctl" --direct rules add --app org.gnome.Terminal --profile 1 >/dev/null
"$bin/tesselctl" --direct rules fallback 1 >/dev/null

"$bin/tessel" --simulate >"$work/tessel.log" 2>&1 &
tessel=$!
pids+=("$tessel")

main=""  # the main window's id, once it is shown

# The program's visible window other than the main window (the main window itself when $1 is "main"), waiting
# up to ten seconds.
window() {
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --pid "$tessel" 2>/dev/null || true); do
      if [ "$1" = main ] || [ "$id" != "$main" ]; then echo "$id"; return; fi
    done
    sleep 0.1
  done
  echo "screenshots: no $1 window appeared; the program said:" >&2
  cat "$work/tessel.log" >&2
  exit 1
}

# Waits until only the main window is left.
dialog_gone() {
  for _ in $(seq 100); do
    [ "$(xdotool search --onlyvisible --pid "$tessel" 2>/dev/null | grep -vc "^$main\$" || true)" = 0 ] && return
    sleep 0.1
  done
  echo "screenshots: a dialog stayed open" >&2
  exit 1
}

# The centre of control $2 in layout file $1 (x,y,width,height in the window's client pixels).
centre() {
  local rect x y w h
  rect=$(grep -m1 "^$2=" "$skins/$1" | cut -d= -f2 | tr -d '\r')
  [ -n "$rect" ] || { echo "screenshots: no $2 in $1" >&2; exit 1; }
  IFS=, read -r x y w h <<<"$rect"
  echo "$((x + w / 2)) $((y + h / 2))"
}

# Clicks control $3 of layout file $2 in window $1.
click() {
  local xy
  xy=$(centre "$2" "$3")
  # shellcheck disable=SC2086
  xdotool mousemove --window "$1" $xy click 1
  sleep "$settle"
}

# Saves window $2 (an id) as $1.png, cropped to the window.
shot() {
  local X Y WIDTH HEIGHT
  xdotool mousemove 0 0  # no hover highlight or tooltip in the picture
  sleep "$settle"
  eval "$(xdotool getwindowgeometry --shell "$2")"
  "$grab" "$out/$1.png" "$X" "$Y" "$WIDTH" "$HEIGHT" 2>/dev/null
  echo "screenshots: $out/$1.png"
}

# Closes dialog $1: with control $3 of its layout file $2 when given, else with Escape.
close_dialog() {
  if [ -n "${3:-}" ]; then
    click "$1" "$2" "$3"
  else
    xdotool windowfocus "$1"
    sleep 0.3
    xdotool key Escape
  fi
  dialog_gone
}

# Shows the dialog that clicking control $1 of the main window opens as $2.png, then closes it (close_dialog,
# with the layout file and control given as $3 and $4).
dialog_shot() {
  local id
  click "$main" Main.ini "$1"
  id=$(window dialog)
  shot "$2" "$id"
  close_dialog "$id" "${3:-}" "${4:-}"
}

# The same for the dialog that item $1 (counted from 1, separators not counted) of the main window's button menu
# opens: menu_shot 4 rules (Restore, Back up, Update firmware, Rules)
menu_shot() {
  local id
  click "$main" Main.ini CONTROL_MENU
  for _ in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
  id=$(window dialog)
  shot "$2" "$id"
  close_dialog "$id" "${3:-}" "${4:-}"
}

# The lighting panel open on the per-key effect, with W, A, S, D and the arrows painted in the user colour.
take_lighting() {
  click "$main" Main.ini CONTROL_DengStaPic
  click "$main" Main.ini CONTROL_USERgjStaPic1
  for key in KEY_011 KEY_01E KEY_01F KEY_020 KEY_0C8 KEY_0CB KEY_0D0 KEY_0CD; do click "$main" Main.ini "$key"; done
  shot lighting "$main"
}

main=$(window main)
sleep 3  # the keyboard's arrival: the window reads the keys and the lighting
shot main "$main"
dialog_shot KEY_01E key_editor Composite.ini CONTROL_CANCEL  # the key editor of A, remapped to B
dialog_shot FUNC_MACRO macros Composite.ini CONTROL_CANCEL   # the macro page with the recorded macro
dialog_shot FUNC_PROFILES profiles                           # the profile manager
menu_shot 4 rules                                            # the per-application rules
take_lighting                                                # last: it paints keys
