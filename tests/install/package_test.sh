#!/usr/bin/env bash
# The Debian packages, made from this build (build-package.sh --build) and
# checked as a distribution would: lintian finds no error, the files follow
# the system layout, the desktop entries and metainfo validate, and the
# unpacked tree runs: --version everywhere, and kavroctl lumera apply
# against the simulator of the -sim package.
set -euo pipefail
src=${KAVRO_TEST_SOURCE_DIR:?}
bin=${KAVRO_TEST_BINARY_DIR:?}
work=$(mktemp -d)
kbsim_pid=""
cleanup() {
  [ -n "$kbsim_pid" ] && kill "$kbsim_pid" 2>/dev/null && wait "$kbsim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(sed -n 's/^#define KAVRO_VERSION "\(.*\)"$/\1/p' "$bin/generated/kavro_version.h")
[ -n "$version" ] || { echo "no version in kavro_version.h"; exit 1; }

echo "=== packaging $version ==="
"$src/build-package.sh" --build "$bin" --out "$work/debs"
main=$work/debs/kavro-keyboards_${version}_amd64.deb
sim=$work/debs/kavro-keyboards-sim_${version}_amd64.deb
for deb in "$main" "$sim"; do [ -f "$deb" ] || { echo "missing $deb"; ls "$work/debs"; exit 1; }; done

echo "=== lintian ==="
if ! lintian --fail-on error "$main" "$sim" >"$work/lintian.txt" 2>&1; then
  fail "lintian reports errors"
fi
cat "$work/lintian.txt"
grep -q '^E: ' "$work/lintian.txt" && fail "lintian: $(grep -c '^E: ' "$work/lintian.txt") error(s)"

echo "=== control fields ==="
for field in Package Version Maintainer Description Depends; do
  [ -n "$(dpkg-deb -f "$main" "$field")" ] || fail "kavro-keyboards has no $field"
done
[ "$(dpkg-deb -f "$main" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$main" Version), not $version"
# Dependencies computed from the binaries: Qt, hidapi and libudev are named.
for lib in libqt5widgets5 libhidapi-hidraw0 libudev1; do
  dpkg-deb -f "$main" Depends | grep -q "$lib" || fail "Depends lacks $lib: $(dpkg-deb -f "$main" Depends)"
done
dpkg-deb -f "$sim" Depends | grep -q "kavro-keyboards (= $version)" || fail "the -sim package does not depend on kavro-keyboards"

echo "=== layout ==="
list() { dpkg-deb -c "$1" | awk '{ p = $6; for (i = 7; i <= NF; i++) p = p " " $i; print p }' | sed 's|^\./|/|'; }
list "$main" >"$work/main.txt"
list "$sim" >"$work/sim.txt"
# Every file is under /usr (nothing in /usr/local, /etc or /opt).
grep -vE '^/usr(/|$)|^/$' "$work/main.txt" "$work/sim.txt" && fail "files outside /usr"
grep -E '^/usr/local' "$work/main.txt" "$work/sim.txt" && fail "files under /usr/local"
expect() {  # list, path (or "path -> target")
  grep -qxF -- "$2" "$work/$1.txt" || fail "$1 package lacks $2"
}
for f in /usr/lib/kavro/KavroQ350 /usr/lib/kavro/Q350/Q350Config /usr/lib/kavro/Q350RGB/Lumera \
         /usr/lib/kavro/bin/kavroctl /usr/lib/kavro/Q350RGB/libPallomar.so /usr/lib/kavro/Q350/libQuillfen.so \
         /usr/lib/kavro/Q350RGB/cfg.ini /usr/lib/kavro/Q350/Macro.cfg /usr/lib/kavro/Q350/kavro_update/KavroUpdate \
         /usr/lib/udev/rules.d/70-kavro-keyboards.rules \
         /usr/share/applications/example.kavro.KavroQ350.desktop \
         /usr/share/applications/example.kavro.Q350Config.desktop \
         /usr/share/applications/example.kavro.Lumera.desktop \
         /usr/share/metainfo/example.kavro.Lumera.metainfo.xml \
         /usr/share/icons/hicolor/256x256/apps/kavro-lumera.png \
         /usr/share/man/man1/kavroctl.1.gz /usr/share/man/man1/kavro.1.gz \
         /usr/share/bash-completion/completions/kavroctl \
         /usr/share/doc/kavro-keyboards/copyright /usr/share/doc/kavro-keyboards/changelog.gz \
         "/usr/bin/kavroctl -> ../lib/kavro/bin/kavroctl" "/usr/bin/kavro -> ../lib/kavro/KavroQ350" \
         "/usr/bin/kavro-lumera -> ../lib/kavro/Q350RGB/Lumera" \
         "/usr/bin/kavro-q350config -> ../lib/kavro/Q350/Q350Config"; do
  expect main "$f"
done
for f in /usr/lib/kavro/bin/kbsim "/usr/bin/kbsim -> ../lib/kavro/bin/kbsim" /usr/share/man/man1/kbsim.1.gz \
         /usr/share/doc/kavro-keyboards-sim/copyright; do
  expect sim "$f"
done
grep -q 'kbsim' "$work/main.txt" && fail "kbsim is in the main package"
# The tree is read-only data and programs: no test, no per-user file.
grep -E '_test$|/tests?/' "$work/main.txt" && fail "tests in the package"
# Stripped: no debug sections in the programs.
dpkg-deb -x "$main" "$work/root"
dpkg-deb -x "$sim" "$work/root"
for p in KavroQ350 Q350/Q350Config Q350RGB/Lumera bin/kavroctl; do
  readelf -S "$work/root/usr/lib/kavro/$p" | grep -q '\.debug_info' && fail "$p is not stripped"
done

echo "=== desktop entries and metainfo ==="
for f in "$work"/root/usr/share/applications/*.desktop; do
  desktop-file-validate "$f" || fail "$(basename "$f") does not validate"
done
for f in "$work"/root/usr/share/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net "$f" || fail "$(basename "$f") does not validate"
done

echo "=== running the unpacked tree ==="
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export XDG_RUNTIME_DIR=$work/run KAVRO_SIM_SOCKET=$work/run/kbsim.sock KAVRO_HID_REAL=0
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
for c in kavroctl kavro kavro-lumera kavro-q350config kbsim; do
  got=$("$work/root/usr/bin/$c" --version 2>&1) || fail "$c --version failed: $got"
  case $got in *" $version") ;; *) fail "$c --version says '$got'" ;; esac
  "$work/root/usr/bin/$c" --help >/dev/null 2>&1 || fail "$c --help failed"
done
"$work/root/usr/bin/kbsim" --socket "$KAVRO_SIM_SOCKET" --transcript "$work/transcript" --keyboard q350rgb \
  >"$work/kbsim.log" 2>&1 &
kbsim_pid=$!
until grep -q '^ready' "$work/kbsim.log"; do
  kill -0 "$kbsim_pid" 2>/dev/null || { cat "$work/kbsim.log"; fail "kbsim ended"; exit 1; }
  sleep 0.1
done
if "$work/root/usr/bin/kavroctl" lumera apply >"$work/apply.log" 2>&1; then
  grep -q ' out ' "$work/transcript" || fail "the simulator received nothing"
  [ -s "$XDG_DATA_HOME/KavroQ350RGB/pro.dct" ] || fail "no profiles stored in the user's folder"
else
  cat "$work/apply.log"
  fail "kavroctl lumera apply failed"
fi
"$work/root/usr/bin/kavroctl" sim stop >/dev/null 2>&1 || true
wait "$kbsim_pid" 2>/dev/null || true
kbsim_pid=""

[ "$failures" -eq 0 ] && echo "package checks passed" || echo "$failures failure(s)"
[ "$failures" -eq 0 ]
