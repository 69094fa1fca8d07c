#!/usr/bin/env bash
# Installs what is missing, builds, makes the delivered database when there is
# none, and starts Ledvorn.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
pellory_install_deps
cmake -S . -B build -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j "$(nproc)" --target Ledvorn pellory-makedb
sysdir="${PELLORY_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/pellory}/system"
if [ ! -f "$sysdir/Money.DLL" ]; then
  ./build/bin/pellory-makedb
fi
exec ./build/bin/Ledvorn
