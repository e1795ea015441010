#!/usr/bin/env bash
# The demo: builds the suite, installs it into a folder of the build tree,
# plugs a virtual keyboard into the keyboard simulator and starts the
# installed launcher, which finds the keyboard and starts its program.
#
#   ./run-demo.sh                         a Q350RGB: the launcher starts Lumera
#   ./run-demo.sh --keyboard q350         a Q350: the launcher starts Q350Config
#   KAVRO_DEMO_BUILD=/tmp/x ./run-demo.sh another build folder (default build/demo,
#                                         installed in build/demo/install)
#   KAVRO_DEMO_HEADLESS=1 ./run-demo.sh   the display-less run even with a display
#
# With a display the real window opens: change what you like, press Apply
# (or OK), close it, and the script shows what the keyboard received.
# Without a display (or with KAVRO_DEMO_HEADLESS=1) it runs under Xvfb,
# saves a screenshot of the main window, clicks Apply, saves a second one,
# and shows that the simulator received the profile.
#
# Real keyboards are left alone: only the simulator's keyboard is seen. The
# demo's profiles live in build/demo/run/data, never in your own data folder.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
keyboard=q350rgb
while [ $# -gt 0 ]; do
  case $1 in
    --keyboard) keyboard=${2:-}; shift 2 || { echo "run-demo.sh: --keyboard needs q350 or q350rgb" >&2; exit 2; } ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run-demo.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
case $keyboard in
  q350rgb|q350) ;;
  *) echo "run-demo.sh: --keyboard is q350 or q350rgb, not '$keyboard'" >&2; exit 2 ;;
esac
build=${KAVRO_DEMO_BUILD:-$root/build/demo}
prefix=$build/install
# The program tree inside the prefix (KAVRO_INSTALL_TREE).
tree=$prefix/lib/kavro
run=$build/run
jobs=$(nproc 2>/dev/null || echo 2)

"$root/tools/install-deps.sh" xdotool imagemagick
mkdir -p "$build"

echo "=== building in $build ==="
. "$root/tools/ccache-args.sh"
# The udev rule stays inside the demo's prefix: the demo changes nothing of
# the system.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DKAVRO_INSTALL_TREE=lib/kavro \
  -DKAVRO_UDEV_RULES_DIR="$prefix/lib/udev/rules.d" "${ccache_args[@]}" >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" >"$build.build.log" 2>&1 ||
  { grep -E "error|Error" "$build.build.log" | head -40; echo "build failed (log: $build.build.log)"; exit 1; }

echo "=== installing into $prefix ==="
cmake --install "$build" --prefix "$prefix" >"$build.install.log" 2>&1 ||
  { cat "$build.install.log"; exit 1; }

mkdir -p "$run"
kavroctl=$prefix/bin/kavroctl
export KAVRO_SIM_SOCKET=$run/kbsim.sock
export KAVRO_HID_REAL=0
export XDG_DATA_HOME=$run/data
transcript=$run/transcript.txt
picture=$run/keyboard.png
mkdir -p "$XDG_DATA_HOME"
rm -f "$transcript"
if [ "$keyboard" = q350rgb ]; then
  name=Lumera
  program=$tree/Q350RGB/Lumera
  appdata=$XDG_DATA_HOME/$(sed -n 's/^appdir=\(.*\)$/\1/p' "$tree/Q350RGB/cfg.ini" | tr -d '\r')
  title=$(sed -n 's:.*<tc_title>\(.*\)</tc_title>.*:\1:p' "$tree/Q350RGB/text.xml" | head -n 1)
else
  name=Q350Config
  program=$tree/Q350/Q350Config
  appdata=$tree/Q350
  title="Kavro Q350 Gaming Keyboard Driver"
  # The program updater Q350Config starts asks this folder, not the
  # maker's server.
  mkdir -p "$run/server/software/q350"
  export KAVRO_UPDATE_BASE=file://$run/server
fi

echo "=== starting kbsim with a virtual $keyboard ==="
"$prefix/bin/kbsim" --socket "$KAVRO_SIM_SOCKET" --transcript "$transcript" --keyboard "$keyboard" >"$run/kbsim.log" 2>&1 &
kbsim_pid=$!
stop_kbsim() {
  "$kavroctl" sim stop >/dev/null 2>&1 || true
  wait "$kbsim_pid" 2>/dev/null || true
}
trap stop_kbsim EXIT
for _ in $(seq 100); do
  grep -q '^ready' "$run/kbsim.log" 2>/dev/null && break
  kill -0 "$kbsim_pid" 2>/dev/null || { cat "$run/kbsim.log"; exit 1; }
  sleep 0.1
done
"$kavroctl" hid list

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${KAVRO_DEMO_HEADLESS:-}" ]; then
  echo "=== starting the launcher; it starts $name (close $name to end the demo) ==="
  "$tree/KavroQ350" >"$run/launcher.log" 2>&1 || true
  # The launcher has started the program detached and ended; wait for it.
  for _ in $(seq 100); do
    pgrep -u "$(id -u)" -f -- "$program" >/dev/null && break
    sleep 0.1
  done
  while pgrep -u "$(id -u)" -f -- "$program" >/dev/null; do sleep 0.5; done
else
  echo "=== no display: the launcher and $name under Xvfb ==="
  # The program's own runtime folder, so that one of yours running on the
  # same machine is neither woken nor blocking this one.
  export XDG_RUNTIME_DIR=$run/runtime
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  if [ "$keyboard" = q350rgb ]; then
    read -r okx oky < <(sed -n 's/^ptApplyBtn=\([0-9]*\),\([0-9]*\).*/\1 \2/p' "$tree/Q350RGB/cfg.ini")
    read -r exx exy < <(sed -n 's/^ptExit=\([0-9]*\),\([0-9]*\).*/\1 \2/p' "$tree/Q350RGB/cfg.ini")
    # Apply lies two buttons (57 pixels and 6 apart) right of OK; a click
    # goes to a button's middle.
    export DEMO_APPLY_X=$((okx + 2 * 63 + 28)) DEMO_APPLY_Y=$((oky + 15))
    export DEMO_EXIT_X=$((exx + 8)) DEMO_EXIT_Y=$((exy + 7))
  else
    # Q350Config's Apply is the slanted button at the frame's lower right.
    export DEMO_APPLY_X=890 DEMO_APPLY_Y=612 DEMO_EXIT_X="" DEMO_EXIT_Y=""
  fi
  export DEMO_TREE=$tree DEMO_RUN=$run DEMO_TITLE=$title DEMO_APPDATA=$appdata DEMO_NAME=$name
  export DEMO_KEYBOARD=$keyboard DEMO_TRANSCRIPT=$transcript
  shot=$run/$(echo "$name" | tr 'A-Z' 'a-z')
  export DEMO_SHOT=$shot
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    set -euo pipefail
    "$DEMO_TREE/KavroQ350" >"$DEMO_RUN/launcher.log" 2>&1 || true
    wid=$(timeout 30 xdotool search --sync --onlyvisible --name "^$DEMO_TITLE\$" | head -n 1) ||
      { echo "$DEMO_NAME did not open its window (see $DEMO_RUN/launcher.log)"; exit 1; }
    pid=$(xdotool getwindowpid "$wid")
    sleep 1
    import -window root "$DEMO_SHOT.png"
    echo "Screenshot of the main window: $DEMO_SHOT.png"
    echo "=== clicking Apply ==="
    sent() { grep -c " out " "$DEMO_TRANSCRIPT" 2>/dev/null || true; }
    before=$(sent)
    xdotool mousemove --window "$wid" "$DEMO_APPLY_X" "$DEMO_APPLY_Y" click 1
    if [ "$DEMO_KEYBOARD" = q350rgb ]; then
      for _ in $(seq 300); do [ -s "$DEMO_APPDATA/curid.dct" ] && break; sleep 0.1; done
      [ -s "$DEMO_APPDATA/curid.dct" ] || { echo "the apply did not finish"; kill "$pid"; exit 1; }
    else
      # The write is over when the keyboard has been sent to and nothing
      # more arrives.
      for _ in $(seq 300); do [ "$(sent)" -gt "$before" ] && break; sleep 0.1; done
      [ "$(sent)" -gt "$before" ] || { echo "Apply sent nothing to the keyboard"; kill "$pid"; exit 1; }
      last=-1
      while [ "$(sent)" != "$last" ]; do last=$(sent); sleep 1; done
    fi
    sleep 1
    import -window root "$DEMO_SHOT-applied.png"
    echo "After Apply: $DEMO_SHOT-applied.png"
    if [ -n "$DEMO_EXIT_X" ]; then
      # No notification area under Xvfb: Exit ends Lumera.
      xdotool mousemove --window "$wid" "$DEMO_EXIT_X" "$DEMO_EXIT_Y" click 1
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    kill "$pid" 2>/dev/null || true
  '
fi

echo "=== what the keyboard received ==="
if [ -s "$transcript" ]; then
  echo "The simulator took $(grep -c ' out ' "$transcript" || true) reports from $name; the first ones:"
  head -n 7 "$transcript" | cut -c 1-96
else
  echo "Nothing was written to the keyboard (Apply or OK was not pressed)."
fi
if [ "$keyboard" = q350rgb ]; then
  if [ -f "$appdata/pro.dct" ]; then
    "$kavroctl" lumera profiles --program-dir "$tree/Q350RGB" --appdata "$appdata"
  fi
  "$kavroctl" sim render 0 "$picture"
fi

echo
echo "Installed tree:   $tree"
if [ "$keyboard" = q350rgb ]; then
  echo "Profiles:         $appdata (pro.dct, curid.dct)"
  echo "Keyboard picture: $picture"
else
  echo "Profiles:         $appdata/Profile"
fi
echo "Transcript:       $transcript"
