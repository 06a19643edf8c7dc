# File > Export twice with the type list on JPEG (the first run's default):
# a name with an extension no export format has keeps it as part of the
# name and gets .jpg; a name typed with .png is written as a PNG, the typed
# extension choosing the format. Files go to $LUMARBO_EXPORT_DIR (default
# /tmp).
# Coordinates fit the first-run layout on the 1280 x 900 screen.
folder=${LUMARBO_EXPORT_DIR:-/tmp}
for name in "holiday.v2" typed.png; do
  xdotool mousemove 20 8 click 1
  sleep 0.7
  xdotool mousemove 60 187 click 1
  sleep 2
  xdotool key ctrl+a
  xdotool type --delay 30 "$folder/$name"
  sleep 0.5
  shot "dialog-${name%%.*}"
  xdotool key Return
  sleep 2
done
