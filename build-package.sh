#!/usr/bin/env bash
# Builds the Debian packages of the suite from this tree:
#
#   kavro-keyboards_<version>_amd64.deb      programs, data, commands, desktop
#                                            integration, udev rule
#   kavro-keyboards-sim_<version>_amd64.deb  kbsim, the keyboard simulator
#
#   ./build-package.sh                  Release build without tests in
#                                       build/package; the packages land here
#   ./build-package.sh --out DIR        the packages land in DIR
#   ./build-package.sh --build DIR      package what the configured build in
#                                       DIR has built, without building (the
#                                       suite's package test reuses its build)
#
# The version is the project's (CMakeLists.txt); the binaries are stripped;
# the dependencies come from dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
out=$root
build=""
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "build-package.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
"$root/tools/install-deps.sh"

if [ -z "$build" ]; then
  build=$root/build/package
  jobs=$(nproc 2>/dev/null || echo 2)
  . "$root/tools/ccache-args.sh"
  echo "=== Release build in $build ==="
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "${ccache_args[@]}" \
    >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
  cmake --build "$build" -j "$jobs" >"$build.build.log" 2>&1 ||
    { grep -E "error|Error" "$build.build.log" | head -40; echo "build failed (log: $build.build.log)"; exit 1; }
fi
[ -f "$build/CPackConfig.cmake" ] || { echo "build-package.sh: $build is not a configured build" >&2; exit 1; }

echo "=== packaging ==="
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
for deb in "$work"/*.deb; do
  cp "$deb" "$out/"
  echo "$out/$(basename "$deb")"
done
