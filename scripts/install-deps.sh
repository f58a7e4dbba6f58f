#!/usr/bin/env bash
# Installs the Debian 12 packages Memvora needs to build, run and test, when any is missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6serialport6-dev qt6-multimedia-dev qt6-svg-dev
  libsqlite3-dev sqlite3 libssl-dev
  # The iCalendar export of the address book's occasions and to-do list.
  libical-dev
  # Sync: the password in the desktop's secret store, and the CardDAV server and the secret store
  # (on a private session bus) the sync tests run.
  qtkeychain-qt6-dev radicale gnome-keyring dbus-daemon openssl
  xvfb xauth fonts-dejavu-core util-linux
  # The resident reminder's tests: dunst as the notification server on that private bus.
  dunst
  desktop-file-utils appstream
  # Printouts: fonts for names in every script (the fallback covers Chinese and Japanese), and
  # pdftotext/pdftoppm, with which the tests read the PDF files the reports write.
  fonts-droid-fallback poppler-utils
  # The sanitizer build (CMake preset asan): clang, its sanitizer runtimes, lld, llvm-symbolizer.
  clang
  libclang-rt-14-dev
  lld
  llvm
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
