# Restarts the program without a file, with SANE's test back end (two
# devices) and the tree's samples folder named in the machine settings. The
# start-up wizard shows over the frame; "Create New Picture" opens New Image
# and its OK the document; "View Samples" lists the samples; File > Select
# Source lists the test devices, and Acquire scans from the second. A shot
# of each.
# Coordinates fit the first-run layout on the 1280 x 900 screen.
root=$(cd "$(dirname "$6")/../.." && pwd)
kill "$pid"
wait "$pid" 2>/dev/null || true
printf '\n[HKEY_LOCAL_MACHINE\\Software\\Tamsk\\Lumarbo\\6.0\\Directories]\n"SamplesDir"="%s"\n' "$root/data/samples" \
  >> "$LUMARBO_SETTINGS_ROOT/machine/Lumarbo-6.0.reg"
mkdir -p "$shots/sane"
printf 'test\n' > "$shots/sane/dll.conf"
printf 'number_of_devices 2\nmode Color\nresolution 25\ntest-picture "Color pattern"\n' > "$shots/sane/test.conf"
export SANE_CONFIG_DIR=$shots/sane
"$1" &
pid=$!
sleep 5
shot wizard
eval "$(xdotool search --name '^Startup Wizard$' getwindowgeometry --shell | head -5)"
echo "wizard at $X,$Y ${WIDTH}x$HEIGHT" >&2
xdotool mousemove $((X + 501 + 67)) $((Y + 74)) sleep 0.3 click 1
sleep 1.5
shot new-image
eval "$(xdotool search --name '^New Image$' getwindowgeometry --shell | head -5)"
echo "new image at $X,$Y ${WIDTH}x$HEIGHT" >&2
xdotool mousemove $((X + 404)) $((Y + 21)) click 1
sleep 1.5
shot document
# File > New shows the wizard again, this time for the samples.
xdotool mousemove 20 8 click 1
sleep 0.7
shot file-menu
xdotool mousemove 60 29 click 1
sleep 1.5
eval "$(xdotool search --name '^Startup Wizard$' getwindowgeometry --shell | head -5)"
xdotool mousemove $((X + 321 + 75)) $((Y + 340 + 40)) sleep 0.3 click 1
sleep 1.5
shot samples
eval "$(xdotool search --name '^View Samples$' getwindowgeometry --shell | head -5)"
xdotool mousemove $((X + WIDTH - 52)) $((Y + HEIGHT - 23)) click 1
sleep 2
shot sample-opened
xdotool mousemove 20 8 click 1
sleep 0.7
xdotool mousemove 80 255 click 1
sleep 2
shot select-source
eval "$(xdotool search --name '^Select TWAIN Source$' getwindowgeometry --shell | head -5)"
echo "select source at $X,$Y ${WIDTH}x$HEIGHT" >&2
xdotool mousemove $((X + 200)) $((Y + 52)) click 1
sleep 0.5
shot second-source
xdotool mousemove $((X + 392)) $((Y + 327)) click 1
sleep 1
xdotool mousemove 20 8 click 1
sleep 0.7
xdotool mousemove 56 277 click 1
sleep 4
shot acquired
