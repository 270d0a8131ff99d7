#!/usr/bin/env bash
# Starts each program the way its desktop entry does, from the unpacked
# package, as an ordinary user in a private X server. Its window must come
# up with the class the entry's StartupWMClass names, so that a panel can
# match the window with the menu entry, and with an icon; the quiz shows its
# welcome window.
source "$(dirname "$0")/lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT

pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
}

# As root the programs run as `nobody`, who needs to read the unpacked tree.
home=$WORK/home
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
as_user=()
if ((EUID == 0)); then
  chmod 755 "$WORK"
  chown -R nobody:nogroup "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WORK/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s $WORK/display ]] && break; sleep 0.1; done
display=:$(head -n1 "$WORK/display")

# Runs a command every 0.1 s until it succeeds, at most `1` times.
poll() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
# Prints the visible window whose WM_CLASS has class `1`.
window_of_class() {
  DISPLAY=$display xdotool search --onlyvisible --class "^$1\$" 2>/dev/null | head -n1 | grep .
}
# The icon may reach the window a moment after it is mapped.
has_icon() { DISPLAY=$display xprop -id "$1" _NET_WM_ICON | head -n1 | grep -q 'Icon'; }

for row in "${PROGRAMS[@]}"; do
  read -r command id _ <<<"$row"
  entry=$ROOT/usr/share/applications/$id.desktop
  exec_line=$(entry_command "$entry")
  wm_class=$(entry_value "$entry" StartupWMClass)
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
    LANG=ru_RU.UTF-8 DISPLAY="$display" "$ROOT$exec_line" >"$WORK/$command.log" 2>&1 &
  pids+=($!)
  window=$(poll 150 window_of_class "$wm_class") ||
    { cat "$WORK/$command.log"; fail "$id: no window of class $wm_class (StartupWMClass)"; }
  poll 100 has_icon "$window" || fail "$id: the window has no icon"
  if [[ $command == zachet ]]; then
    [[ $(DISPLAY=$display xdotool getwindowname "$window") == Form1 ]] || fail "no welcome window"
  fi
  [[ ! -s $WORK/$command.log ]] || { cat "$WORK/$command.log"; fail "$command printed warnings"; }
done
echo "start ok"
