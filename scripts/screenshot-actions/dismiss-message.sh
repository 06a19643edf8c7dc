# Shoots the message start-up shows for a file that does not open, answers
# it, and notes whether the program is still running (alive.txt beside the
# screenshots): run with a broken or refused picture.
shot message
xdotool key Return
sleep 1.5
if kill -0 "$pid" 2>/dev/null; then
  echo "running" > "$shots/alive.txt"
else
  echo "ended" > "$shots/alive.txt"
fi
cat "$shots/alive.txt"
