/*
 * Reads and sets OpenMP's thread count, keeping the start-up value as the default.
 */
#include "platform/imagingkit/KitThreads.h"

#include <omp.h>

namespace {
const int kDefaultThreads = omp_get_max_threads();
}

int KitWorkerThreads() { return omp_get_max_threads(); }

void KitSetWorkerThreads(int count) { omp_set_num_threads(count > 0 ? count : kDefaultThreads); }
