# File > Preview in Browser where no program to show web pages is found:
# the program is started again with a PATH that holds none and no BROWSER.
# Shots: the File menu, then what the command shows (the page in the
# program's own window, or the message naming where the page was written).
kill "$pid"
wait "$pid" 2>/dev/null || true
PATH=/nonexistent BROWSER= "$1" "$2" &
pid=$!
sleep 5
xdotool mousemove 19 8 click 1
sleep 0.7
shot file-menu
xdotool key b
sleep 3
shot preview
