// How many threads the pixel kernels split their rows over. Every kernel
// gives the same bytes whatever the number; tests compare one against many.
#pragma once

// Threads the next kernel started from this thread may use (at least 1).
int KitWorkerThreads();
// Sets that number for kernels started from this thread; 0 restores the
// default (one per core).
void KitSetWorkerThreads(int count);
