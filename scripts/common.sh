# Shared by run.sh, test.sh, .ci/run and perf/: install what the build needs, then configure
# and build. Sourced, not run; expects to be called from the repository root.

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev
                libgtest-dev libgmock-dev libbenchmark-dev socat python3-serial
                dpkg-dev file ccache groff-base mandoc
                libssl-dev openssl)
BUILD_PACKAGES+=(qt6-charts-dev)
# The fuzz targets need clang and its libFuzzer runtime; installed only when fuzzing.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

missing_packages() {
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || echo "$pkg"
  done
}

ensure_packages() {
  local missing
  missing=$(missing_packages "$@")
  [ -z "$missing" ] && return 0
  echo "Installing: $missing"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # shellcheck disable=SC2086
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
}

# configure_tree <build dir> [extra cmake arguments...]: a Ninja tree, made once. Compiles go
# through ccache when it is there; paths are taken relative to the checkout and the build folder
# is left out of the key, so that another clone of the repository (CI) finds the same entries.
configure_tree() {
  local dir=$1
  shift
  [ -f "$dir/build.ninja" ] && return 0
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@"
}

# build_tree <build dir> [targets...]: everything, or only the targets named.
build_tree() {
  local dir=$1
  shift
  local targets=() target
  for target in "$@"; do
    targets+=(--target "$target")
  done
  # The preprocessor mode: several checkouts share the cache, and a header's path may name
  # another file in each of them.
  CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true} \
    CCACHE_NODIRECT=${CCACHE_NODIRECT:-true} cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
}

# configure_and_build <build dir> [extra cmake arguments...]
configure_and_build() {
  configure_tree "$@"
  build_tree "$1"
}
BUILD_PACKAGES+=(libavahi-client-dev avahi-daemon avahi-utils dbus)
