#!/usr/bin/env bash
# Installs the Debian 12 packages Tessel needs to build, run and test, skipping what is already there.
# Runs apt-get through sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build lld pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins libgl-dev
  libsimpleini-dev libhidapi-dev libudev-dev
  libcli11-dev nlohmann-json3-dev
  xvfb xauth x11-utils xdotool openbox x11-apps
  libxcb1-dev
  libwayland-dev sway weston nodejs
  fonts-dejavu-core fonts-noto-cjk
  clang libclang-rt-14-dev
  appstream
  dbus-daemon dbus-session-bus-common
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi

echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
