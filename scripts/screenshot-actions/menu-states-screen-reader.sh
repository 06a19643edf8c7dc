# Menu states as a screen reader reads them, the menus never opened: the
# program is started again on a session bus of its own with Qt's
# accessibility bridge on, and menu-states-atspi.py (beside this script)
# runs Layers > Duplicate and Layer Mask > Hide All through their
# accessible actions, printing the mask items' states after each step.
# Then the panes' controls are looked up on the bus by name. The last
# shot shows the Layers tab with the new layer's mask.
kill "$pid"
wait "$pid" 2>/dev/null || true
bus_pid_file=$(mktemp)
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$bus_pid_file")
DBUS_SESSION_BUS_ADDRESS=$bus QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$1" "$2" &
pid=$!
sleep 6
DBUS_SESSION_BUS_ADDRESS=$bus python3 "$(dirname "${BASH_SOURCE[0]}")/menu-states-atspi.py" || true
sleep 0.5
shot after-hide-all
kill "$(cat "$bus_pid_file")" 2>/dev/null || true
rm -f "$bus_pid_file"
