// The one process-wide pseudo-random generator, standing for the C run-time's
// rand/srand: fractals reseed it and Dissolve consumes it, so sequences must
// match the C run-time's generator exactly.
#pragma once

#include <cstddef>

// Returns the next value in 0..0x7FFF.
int CrtRand();
// Reseeds the generator.
void CrtSrand(unsigned int seed);
// Puts the generator back into its start-up state (seed 1), for tests.
inline void CrtRandReset()
{
    CrtSrand(1);
}

// Draws n values into out, exactly as n calls of CrtRand in turn would, and
// leaves the generator where those calls would. The values are computed in
// lanes that jump ahead of each other, so long runs cost little.
void CrtRandFill(int* out, size_t n);
