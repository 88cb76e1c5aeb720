#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Scrivane
# need, and only when one of them is missing. Package names given as
# arguments are installed the same way (the benchmark's peer editor).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libicu-dev libuchardet-dev
  libgtest-dev googletest
  qt6-translations-l10n
  fonts-wqy-zenhei
  xvfb xauth xdotool xclip x11-utils imagemagick openbox
  poppler-utils
  desktop-file-utils appstream
  dpkg-dev lintian
  dbus-daemon ibus ibus-libpinyin at-spi2-core python3-gi gir1.2-atspi-2.0 orca speech-dispatcher
  fcitx5 fcitx5-frontend-qt6 fcitx5-chinese-addons
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
