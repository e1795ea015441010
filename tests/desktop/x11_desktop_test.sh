#!/usr/bin/env bash
# Both programs on a real X server with a window manager: Xvfb, openbox and,
# where a case needs one, trayer as the notification area. Checked through
# what the window manager and the X server say (WM_STATE,
# _NET_CLIENT_LIST_STACKING, mapped windows), not through the programs' own
# state:
# - Lumera, minimised, comes back in its normal state from a second start and
#   from a click on its tray icon;
# - Lumera's question (Reset) stacks above the main window;
# - Q350Config's tray menu opens on a right click while the window shows;
# - Q350Config without a tray host: the hide button ends the program;
# - at a desktop scale of 2 (QT_SCALE_FACTOR) both windows double.
# Screenshots go to the folder given as the third argument.
#
# Usage: x11_desktop_test.sh STAGE_DIR KBSIM SHOT_DIR
# Exits 77 (skipped) when the X11 tools are missing.
set -uo pipefail

stage=$1 kbsim=$2 shots=$3
for tool in Xvfb openbox xdotool xprop import trayer; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tools/install-deps.sh installs it)"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots" "$work/home" "$work/runtime" "$work/data" "$work/config"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
export KAVRO_REGISTRY_ROOT=$work/config/registry KAVRO_HID_REAL=0 KAVRO_SIM_SOCKET=$work/kbsim.sock
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_SCALE_FACTOR

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
# Polls a command for up to about thirty seconds.
wait_for() {
  local i
  for i in $(seq 300); do "$@" && return 0; sleep 0.1; done
  return 1
}
# The first visible window whose title matches, waiting up to `seconds` for
# one. xdotool's own --sync gives up with a BadWindow error when another
# window goes away during its search (a balloon, a menu), so it is asked
# again until a window is found.
find_window() {  # title-regex seconds
  local i w
  for i in $(seq $(($2 * 10))); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

# ---- X server and window manager ----
Xvfb -displayfd 3 -screen 0 2200x1400x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for test -s "$work/display" || { echo "SKIP: Xvfb did not start"; cat "$work/xvfb.log"; exit 77; }
export DISPLAY=:$(cat "$work/display")
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for wm_ready || { echo "SKIP: openbox did not start"; cat "$work/openbox.log"; exit 77; }

start_tray() {
  trayer --edge bottom --align right --widthtype pixel --width 64 --height 32 --transparent false \
    >"$work/trayer.log" 2>&1 &
  tray_pid=$!
  pids+=("$tray_pid")
  wait_for sh -c 'xprop -root | grep -q "^_NET_SYSTEM_TRAY_S0\|" && xdotool search --class trayer >/dev/null'
}
stop_tray() { kill "$tray_pid" 2>/dev/null; wait "$tray_pid" 2>/dev/null; }

# ---- keyboards ----
"$kbsim" --socket "$KAVRO_SIM_SOCKET" --transcript "$work/transcript.txt" --keyboard q350rgb --keyboard q350 \
  >"$work/kbsim.log" 2>&1 &
pids+=($!)
wait_for grep -q '^ready' "$work/kbsim.log" || { echo "FAIL: kbsim did not start"; cat "$work/kbsim.log"; exit 1; }

# WM_STATE of a window: Normal, Iconic or Withdrawn.
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: \([A-Za-z]*\).*/\1/p'; }
is_state() { [ "$(wm_state "$1")" = "$2" ]; }
# The managed windows, bottom to top.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
# Visible windows of a program, by its X11 class (the tray menu is one of
# them while it is open).
visible_of() { xdotool search --all --onlyvisible --classname "^$1\$" 2>/dev/null | sort; }
# The icon a program embedded in trayer's panel (trayer wraps it in a socket
# window): the panel's descendant of the program's class.
tray_icon_of() {
  local panel
  panel=$(xdotool search --classname '^panel$' 2>/dev/null | head -n 1)
  [ -n "$panel" ] || return 1
  xwininfo -tree -id "$panel" | sed -n "s/^ *\(0x[0-9a-f]*\) \"[^\"]*\": (\"$1\" .*/\1/p" | head -n 1
}
click_window_centre() {  # window, button
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove "$((X + WIDTH / 2))" "$((Y + HEIGHT / 2))" click "$2"
}

# ---- Lumera ----
lumera_title=$(sed -n 's:.*<tc_title>\(.*\)</tc_title>.*:\1:p' "$stage/Q350RGB/text.xml" | head -n 1)
start_tray || echo "note: trayer did not come up"
"$stage/Q350RGB/Lumera" >"$work/lumera.log" 2>&1 &
lumera=$!
pids+=("$lumera")
wid=$(find_window "^${lumera_title}\$" 30)
if [ -z "$wid" ]; then
  fail "Lumera did not open its window"
  cat "$work/lumera.log"
else
  wait_for is_state "$wid" Normal || fail "Lumera's window is not in the normal state at start"
  import -window root "$shots/x11_lumera_scale1.png"

  # A second start brings a minimised window back.
  xdotool windowminimize "$wid"
  wait_for is_state "$wid" Iconic || fail "Lumera did not minimise"
  "$stage/Q350RGB/Lumera" >"$work/lumera2.log" 2>&1
  status=$?
  [ "$status" -eq 0 ] || fail "the second start ended with $status"
  if wait_for is_state "$wid" Normal; then pass "Lumera: a second start restores the minimised window"; else
    fail "Lumera: after a second start the window is $(wm_state "$wid")"; fi

  # A click on the tray icon does the same.
  icon=$(tray_icon_of Lumera)
  if [ -n "$icon" ]; then
    xdotool windowminimize "$wid"
    wait_for is_state "$wid" Iconic || fail "Lumera did not minimise"
    click_window_centre "$icon" 1
    if wait_for is_state "$wid" Normal; then pass "Lumera: the tray icon restores the minimised window"; else
      fail "Lumera: after a tray click the window is $(wm_state "$wid")"; fi
  else
    fail "Lumera's tray icon was not found in trayer"
  fi

  # Reset asks first: the question stacks above the main window.
  reset_x=$(sed -n 's/^ptReset=\([0-9]*\),\([0-9]*\).*/\1/p' "$stage/Q350RGB/cfg.ini")
  reset_y=$(sed -n 's/^ptReset=\([0-9]*\),\([0-9]*\).*/\2/p' "$stage/Q350RGB/cfg.ini")
  xdotool mousemove --window "$wid" "$((reset_x + 20))" "$((reset_y + 10))" click 1
  if question=$(find_window '^LumeraMsgTopWindow$' 10) &&
    [ -n "$question" ]; then
    sleep 0.5
    order=$(stacking)
    main_at=$(echo "$order" | tr ' ' '\n' | grep -n -i "$(printf '0x%x' "$wid")$" | cut -d: -f1)
    box_at=$(echo "$order" | tr ' ' '\n' | grep -n -i "$(printf '0x%x' "$question")$" | cut -d: -f1)
    if [ -n "$main_at" ] && [ -n "$box_at" ] && [ "$box_at" -gt "$main_at" ]; then
      pass "Lumera: the question stacks above the main window"
    else
      fail "Lumera: stacking has the question at ${box_at:-none}, the main window at ${main_at:-none}"
    fi
    import -window root "$shots/x11_lumera_question.png"
  else
    fail "Lumera: Reset did not ask"
  fi
  kill "$lumera" 2>/dev/null
  wait "$lumera" 2>/dev/null
fi

# ---- Q350Config ----
q350_title="Kavro Q350 Gaming Keyboard Driver"
run_q350() {
  "$stage/Q350/Q350Config" >"$work/q350.log" 2>&1 &
  q350=$!
  pids+=("$q350")
  qwid=$(find_window "^${q350_title}\$" 30)
  [ -n "$qwid" ] && return 0
  fail "Q350Config did not open its window"
  cat "$work/q350.log"
  # Gone before the next case starts, so that its start is not taken for a
  # second instance of this one.
  kill "$q350" 2>/dev/null
  wait "$q350" 2>/dev/null
  return 1
}

# With a tray: the icon's menu opens on a right click while the window shows.
if run_q350; then
  import -window root "$shots/x11_q350config_scale1.png"
  icon=$(tray_icon_of Q350Config)
  if [ -n "$icon" ]; then
    # The start balloon ("Running") sits over the icon for five seconds and
    # takes the clicks meant for it: wait until only the main window shows.
    only_main() { [ "$(visible_of Q350Config | wc -l)" -eq 1 ]; }
    wait_for only_main || sleep 5
    before=$(visible_of Q350Config | wc -l)
    click_window_centre "$icon" 3
    more_visible() { [ "$(visible_of Q350Config | wc -l)" -gt "$before" ]; }
    if wait_for more_visible; then
      sleep 0.5
      after=$(visible_of Q350Config | wc -l)
      if [ "$after" -gt "$before" ]; then pass "Q350Config: the tray menu opens while the window shows"; else
        fail "Q350Config: the tray menu closed again at once"; fi
      import -window root "$shots/x11_q350config_traymenu.png"
      xdotool key Escape
    else
      fail "Q350Config: no tray menu on a right click while the window shows"
    fi
  else
    fail "Q350Config's tray icon was not found in trayer"
  fi
  kill "$q350" 2>/dev/null
  wait "$q350" 2>/dev/null
fi

# Without a tray host: the hide button ends the program.
stop_tray
if run_q350; then
  xdotool mousemove --window "$qwid" 939 19 click 1
  if wait_for sh -c "! kill -0 $q350 2>/dev/null"; then pass "Q350Config without a tray: hide ends the program"; else
    fail "Q350Config without a tray: still running after hide (window $(wm_state "$qwid"))"; fi
  kill "$q350" 2>/dev/null
  wait "$q350" 2>/dev/null
fi

# ---- High DPI: both programs follow the desktop's scale alike ----
scaled_case() {  # name binary title picture
  local name=$1 binary=$2 title=$3 want w pid
  want=$(identify -format '%[fx:w*2]x%[fx:h*2]' "$4")
  QT_SCALE_FACTOR=2 "$binary" >"$work/$name-scaled.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  w=$(find_window "^${title}\$" 30)
  if [ -z "$w" ]; then fail "$name at scale 2: no window"; else
    # The window manager may map it before its final size: wait for that.
    size_is_wanted() { eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"; [ "${WIDTH}x${HEIGHT}" = "$want" ]; }
    wait_for size_is_wanted || true
    if [ "${WIDTH}x${HEIGHT}" = "$want" ]; then pass "$name at scale 2 is $want"; else
      fail "$name at scale 2 is ${WIDTH}x${HEIGHT}, expected $want"; fi
    import -window root "$shots/x11_${name}_scale2.png"
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
scaled_case lumera "$stage/Q350RGB/Lumera" "$lumera_title" "$stage/Q350RGB/skins/main_nr.png"
scaled_case q350config "$stage/Q350/Q350Config" "$q350_title" "$(ls "$stage"/Q350/skins/*/Config/Q350_Frame_Normal.bmp | head -n 1)"

if grep -n "QXcbConnection\|QPainter::\|QWidget::" "$work"/*.log | head -5 | grep -q .; then
  echo "warnings on standard error:"
  grep -n "QXcbConnection\|QPainter::\|QWidget::" "$work"/*.log | head -5
fi
[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all X11 cases passed"
