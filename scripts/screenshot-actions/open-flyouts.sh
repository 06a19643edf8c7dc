# Opens each fly-out of the Tools bar by its button's arrow and shoots it
# (flyout-<command>), then closes it with Escape. Coordinates fit the
# first-run layout on the 1280 x 900 screen. A button whose tool this build
# lacks is disabled, and its fly-out does not open.
for entry in 32838:220 32897:248 32827:471 32821:500 269:528 32925:611; do
  xdotool mousemove 37 "${entry#*:}" click 1
  sleep 0.6
  shot "flyout-${entry%%:*}"
  xdotool key Escape
  sleep 0.3
done
