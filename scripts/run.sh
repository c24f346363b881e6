#!/usr/bin/env bash
# Starts Tessel on the attached keyboard, or on the simulated keyboard when none is attached.
set -euo pipefail
bin=build/bin

keyboard_attached() {
  # hidraw devices carry their bus, vendor and product in the HID device name: BBBB:VVVV:PPPP.NNNN
  ls /sys/bus/hid/devices/ 2>/dev/null | grep -qi ':0C45:672E\.'
}

args=()
if keyboard_attached; then
  echo "Keyboard found."
else
  echo "No keyboard attached: using the simulated keyboard."
  args+=(--simulate)
fi

if [ -x "$bin/tessel" ]; then
  exec "$bin/tessel" "${args[@]}"
elif [ -x "$bin/tesselctl" ]; then
  echo "The GUI is not built yet; showing the keyboard with tesselctl."
  exec "$bin/tesselctl" "${args[@]}" info
else
  echo "Nothing to run yet: neither tessel nor tesselctl was built." >&2
  exit 1
fi
