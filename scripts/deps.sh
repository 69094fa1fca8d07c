#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the programs need,
# when any of them is missing. Sourced by run.sh and test.sh.
PELLORY_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n libgl-dev
  libsqlcipher-dev sqlcipher
  libgtest-dev libbenchmark-dev
  python3   # works out the figures the money property test checks against
  xvfb xauth imagemagick fonts-wqy-microhei
  locales   # the locale sources the decimal-comma tests compile with localedef
)

pellory_install_deps() {
  local missing=()
  for p in "${PELLORY_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}
