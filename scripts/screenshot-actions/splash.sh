# Run with a wait of 0: shoots the screen every tenth of a second for three
# seconds, so the splash picture shows in the shots taken while start-up
# finishes and is gone from those after its 750 ms.
for i in $(seq 10 40); do shot s$i; sleep 0.1; done
