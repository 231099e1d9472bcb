# Shared steps of scripts/run and scripts/test (sourced, not run).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VEXA_BUILD_DIR:-$ROOT/build}"

# Debian 12 packages the program needs to build and run.
BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  qt6-charts-dev libqt6opengl6-dev
  firebird-dev firebird3.0-server-core firebird3.0-utils
  libxml2-dev libarchive-dev libsodium-dev libzip-dev libpugixml-dev libxlsxwriter-dev libshp-dev
  libgtest-dev
  fonts-dejavu-core xdg-utils
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the packages that are not installed yet; a second run installs nothing.
install_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The local Firebird server for the tests of the server path. Its SYSDBA
# password is preseeded before the first install (no systemd here: the init
# script starts it).
install_server() {
  if ! dpkg-query -W -f='${Status}' firebird3.0-server 2>/dev/null | grep -q "install ok installed"; then
    echo "firebird3.0-server shared/firebird/sysdba_password/first_install password ${VEXA_TEST_SERVER_PASSWORD:-masterkey}" \
      | as_root debconf-set-selections
    install_packages firebird3.0-server
  fi
}

start_server() {
  if ! (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
    as_root /etc/init.d/firebird3.0 start >/dev/null || true
    local i
    for i in $(seq 1 30); do
      (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null && return 0
      sleep 0.5
    done
    echo "The Firebird server did not start" >&2
    return 1
  fi
}

build_project() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$BUILD" -j "$(nproc)"
}

# The embedded engine keeps its lock files here when not run as root.
if [ "$(id -u)" -ne 0 ] && [ -z "${FIREBIRD_LOCK:-}" ]; then
  export FIREBIRD_LOCK="${XDG_RUNTIME_DIR:-/tmp}/vexa-firebird-lock"
  mkdir -p "$FIREBIRD_LOCK"
fi
