#!/usr/bin/env bash
# Both programs as native Wayland clients under a tiling compositor: sway
# headless (pixman renderer), against kbsim. For each program:
# - its window floats at the size of its skin picture (sway's tree);
# - a screenshot (grim) shows no colour-key pixels: Q350Config's magenta
#   corners, Lumera's cut-away corners, show the desktop;
# - a click through the seat's cursor (swaymsg seat - cursor) reaches Apply:
#   the keyboard receives the settings (only where the seat has a pointer:
#   the headless backend alone gives it none, and the case says so);
# - its tray icon registers over SNI with swaybar's tray (where a session bus
#   runs);
# - standard error carries no flood of warnings.
# sway refuses to run as root: run as root, the script runs sway and the
# programs as an ordinary user (setpriv). Screenshots go to SHOT_DIR.
#
# Usage: sway_desktop_test.sh STAGE_DIR KBSIM SHOT_DIR
# Exits 77 (skipped) with the reason when sway cannot run here.
set -uo pipefail

stage=$(cd "$1" && pwd) kbsim=$(cd "$(dirname "$2")" && pwd)/$(basename "$2") shots=$3
skip() { echo "SKIP: $*"; exit 77; }
for tool in sway swaymsg grim convert identify python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (tools/install-deps.sh installs it)"
done
qtplugins=$(find /usr/lib -path '*qt5/plugins/platforms/libqwayland-generic.so' 2>/dev/null | head -n 1)
[ -n "$qtplugins" ] || skip "Qt's Wayland platform plugin is not installed (qtwayland5)"

mkdir -p "$shots"
shots=$(cd "$shots" && pwd)
work=$(mktemp -d)
chmod 755 "$work"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || skip "setpriv is missing (util-linux): sway does not run as root"
  user=$(getent passwd | awk -F: '$3 >= 1000 && $3 < 65534 { print $1; exit }')
  [ -n "$user" ] || user=nobody
  uid=$(id -u "$user") gid=$(id -g "$user")
  as_user=(setpriv --reuid="$uid" --regid="$gid" --init-groups)
  # The user must reach the programs and the simulator.
  "${as_user[@]}" test -x "$stage/Q350RGB/Lumera" -a -x "$kbsim" ||
    skip "user $user cannot run the programs in $stage"
  chown "$uid:$gid" "$work" "$shots"
fi

cleanup() {
  [ -n "${sway_pid:-}" ] && kill "$sway_pid" 2>/dev/null
  [ -n "${kbsim_pid:-}" ] && kill "$kbsim_pid" 2>/dev/null
  [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Everything below runs as the user, in a private home.
cat >"$work/env.sh" <<EOF
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
export KAVRO_REGISTRY_ROOT=$work/config/registry KAVRO_HID_REAL=0 KAVRO_SIM_SOCKET=$work/kbsim.sock
export WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
export PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8
unset DISPLAY QT_SCALE_FACTOR
EOF
run() { "${as_user[@]}" env -i bash -c ". '$work/env.sh'; $*"; }
run "mkdir -p \$HOME \$XDG_DATA_HOME \$XDG_CONFIG_HOME \$XDG_RUNTIME_DIR && chmod 700 \$XDG_RUNTIME_DIR"
# A session bus, for swaybar's tray (a StatusNotifierItem host) and the
# programs' icons.
if command -v dbus-daemon >/dev/null; then
  bus_pid=$(run "dbus-daemon --session --fork --nopidfile --print-pid=1 --address=unix:path=\$XDG_RUNTIME_DIR/bus" 2>/dev/null) &&
    echo "export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/run/bus" >>"$work/env.sh"
fi
cat >"$work/sway.conf" <<'EOF'
output HEADLESS-1 resolution 1280x800 position 0 0 background #3c4650 solid_color
default_border none
bar {
  position top
  status_command while true; do sleep 60; done
  tray_output *
}
EOF
chmod 644 "$work/sway.conf"

"${as_user[@]}" env -i bash -c ". '$work/env.sh'; exec sway -c '$work/sway.conf'" >"$work/sway.log" 2>&1 &
sway_pid=$!
wait_for() {
  local i
  for i in $(seq 300); do "$@" && return 0; sleep 0.1; done
  return 1
}
sway_up() { ls "$work"/run/sway-ipc.*.sock >/dev/null 2>&1 && ls "$work"/run/wayland-* >/dev/null 2>&1; }
if ! wait_for sway_up; then
  tail -n 20 "$work/sway.log"
  skip "sway headless did not start"
fi
wl=$(basename "$(ls "$work"/run/wayland-? | head -n 1)")
sock=$(ls "$work"/run/sway-ipc.*.sock | head -n 1)
echo "export WAYLAND_DISPLAY=$wl SWAYSOCK=$sock QT_QPA_PLATFORM=wayland" >>"$work/env.sh"

"${as_user[@]}" env -i bash -c ". '$work/env.sh'; exec '$kbsim' --socket \$KAVRO_SIM_SOCKET --transcript '$work/transcript.txt' --keyboard q350rgb --keyboard q350" \
  >"$work/kbsim.log" 2>&1 &
kbsim_pid=$!
wait_for grep -q '^ready' "$work/kbsim.log" || { echo "FAIL: kbsim did not start"; cat "$work/kbsim.log"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# The window of an app id in sway's tree: "floating x y width height", or
# nothing while it is not there.
window_of() {
  run "swaymsg -t get_tree" | python3 -c '
import json, sys
app = sys.argv[1]
def walk(n, floating):
    if n.get("app_id") == app:
        r = n["rect"]
        print("floating" if floating else "tiled", r["x"], r["y"], r["width"], r["height"])
        sys.exit(0)
    for c in n.get("nodes", []): walk(c, False)
    for c in n.get("floating_nodes", []): walk(c, True)
walk(json.load(sys.stdin), False)' "$1"
}
# Number of pixels of one colour in a picture.
count_colour() {
  convert "$1" -alpha off -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info:
}
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
click() {  # x y (screen)
  run "swaymsg -q seat - cursor set $1 $2 && swaymsg -q seat - cursor press button1 && swaymsg -q seat - cursor release button1"
}
# The StatusNotifierWatcher (swaybar's tray) and how many icons it holds.
sni_items() {
  run "dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems" \
    2>/dev/null | grep -c 'string "'
}
sni_watcher() { [ -n "${bus_pid:-}" ] && run "dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.freedesktop.DBus.Peer.Ping" >/dev/null 2>&1; }
sni_registered() { [ "$(sni_items)" -gt "${icons_before:-0}" ]; }
# Whether the seat offers clients a pointer (capability bit 1); the cursor
# commands reach no client otherwise.
seat_has_pointer() {
  run "swaymsg -t get_seats" | python3 -c '
import json, sys
sys.exit(0 if any(s.get("capabilities", 0) & 1 for s in json.load(sys.stdin)) else 1)'
}
out_frames() { local n; n=$(grep -c ' out ' "$work/transcript.txt" 2>/dev/null); echo "${n:-0}"; }

check_program() {  # name binary app_id skin_picture key_colour apply_x apply_y
  local name=$1 binary=$2 app=$3 picture=$4 key=$5 ax=$6 ay=$7
  local want log="$work/$name.log" w shot="$shots/sway_$name.png"
  want=$(identify -format '%w %h' "$picture")
  icons_before=$(sni_items)
  "${as_user[@]}" env -i bash -c ". '$work/env.sh'; cd '$(dirname "$binary")'; exec '$binary'" >"$log" 2>&1 &
  local pid=$!
  has_window() { w=$(window_of "$app") && [ -n "$w" ]; }
  if ! wait_for has_window; then
    fail "$name: no window with app id $app"
    head -n 20 "$log"
    kill "$pid" 2>/dev/null
    return
  fi
  sleep 1
  w=$(window_of "$app")
  read -r mode x y width height <<<"$w"
  if [ "$mode" = floating ] && [ "$width $height" = "$want" ]; then
    pass "$name floats at its skin size $want"
  else
    fail "$name: window $w, expected floating at $want"
  fi
  run "grim '$shot'"
  if [ -n "$key" ]; then
    convert "$shot" -crop "${width}x${height}+${x}+${y}" +repage "$work/$name-crop.png"
    n=$(count_colour "$work/$name-crop.png" "$key")
    if [ "$n" -eq 0 ]; then pass "$name: no colour-key pixels"; else fail "$name: $n colour-key pixels on screen"; fi
  fi
  # The window's top-left corner is cut away: it shows the desktop.
  local desk corner
  desk=$(pixel "$shot" 2 797)
  corner=$(pixel "$shot" "$x" "$y")
  if [ "$corner" = "$desk" ]; then pass "$name: the cut-away corner shows the desktop"; else
    fail "$name: the corner shows $corner, the desktop is $desk"; fi

  # The icon registers with the bar's StatusNotifierItem host.
  if sni_watcher; then
    if wait_for sni_registered; then pass "$name: the tray icon registered over SNI"; else
      fail "$name: no tray icon registered with the StatusNotifierWatcher"; fi
  else
    echo "not checked: $name's tray icon (no StatusNotifierItem host on a session bus)"
  fi

  local before
  if seat_has_pointer; then
    before=$(out_frames)
    click "$((x + ax))" "$((y + ay))"
    more_frames() { [ "$(out_frames)" -gt "$before" ]; }
    if wait_for more_frames; then pass "$name: a click on Apply reaches the keyboard"; else
      fail "$name: the click on Apply sent nothing"; fi
  else
    echo "not checked: $name's click (the headless seat has no pointer: sway gives a seat one only with an input device)"
  fi
  sleep 2
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  local warnings
  warnings=$(grep -c -E '^(qt\.|QWidget|QPainter|QWindow|Warning)|does not support' "$log")
  if [ "$warnings" -le 3 ]; then pass "$name: $warnings warning line(s) on standard error"; else
    fail "$name: $warnings warning lines on standard error, first ones:"
    grep -E '^(qt\.|QWidget|QPainter|QWindow|Warning)|does not support' "$log" | sort | uniq -c | head -n 5
  fi
}

read -r okx oky < <(sed -n 's/^ptApplyBtn=\([0-9]*\),\([0-9]*\).*/\1 \2/p' "$stage/Q350RGB/cfg.ini")
# Lumera's Apply lies two buttons (57 pixels and 6 apart) right of OK.
check_program lumera "$stage/Q350RGB/Lumera" example.kavro.Lumera "$stage/Q350RGB/skins/main_nr.png" "" \
  "$((okx + 2 * 63 + 28))" "$((oky + 15))"
frame=$(ls "$stage"/Q350/skins/*/Config/Q350_Frame_Normal.bmp | head -n 1)
check_program q350config "$stage/Q350/Q350Config" example.kavro.Q350Config "$frame" "#FF00FD" 871 620

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all sway cases passed"
