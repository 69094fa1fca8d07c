#!/usr/bin/env bash
# Builds, makes a database with a month of sample records in a temporary
# folder, opens the account expense window with its chart on it under a
# virtual X display, and saves its picture as docs/frmout.png.
#   scripts/screenshot.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
pellory_install_deps

build="${1:-build}"
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target pellory-makedb pellory-screenshot

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Nothing of the user's own home, settings or database is read or written.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" PELLORY_HOME="$work/pellory"
mkdir -p "$HOME" docs
"./$build/bin/pellory-makedb" "$work/Money.DLL" >/dev/null
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" \
  "./$build/bin/pellory-screenshot" "$work/Money.DLL" docs/frmout.png
