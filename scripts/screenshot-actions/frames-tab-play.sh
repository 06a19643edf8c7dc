# With a three-frame animated GIF (gm convert -delay 20 a.png b.png c.png
# anim.gif): shows the Frames tab with its thumbnails, clicks Play and shows
# the view at three moments of playback, then clicks Stop.
shot tab
xdotool mousemove 427 863 click 1
sleep 0.25
shot play-1
sleep 0.2
shot play-2
sleep 0.2
shot play-3
xdotool mousemove 401 863 click 1
sleep 0.5
shot stopped
