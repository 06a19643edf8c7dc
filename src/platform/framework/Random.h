// The one process-wide pseudo-random generator, standing for the C run-time's
// rand/srand: fractals reseed it and Dissolve consumes it, so sequences must
// match the C run-time's generator exactly.
#pragma once

// Returns the next value in 0..0x7FFF.
int CrtRand();
// Reseeds the generator.
void CrtSrand(unsigned int seed);
// Puts the generator back into its start-up state (seed 1), for tests.
inline void CrtRandReset()
{
    CrtSrand(1);
}
