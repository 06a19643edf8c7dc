// When the kit's writers prepare rows on all cores. Internal to the kit.
#pragma once

#include <cstddef>

namespace kit {

// Pictures of fewer bytes are prepared on the calling thread, where
// starting the others would cost more than the rows.
constexpr size_t kParallelFromBytes = size_t(1) << 20;

// Rows converted at a time by writers that hand rows to a library one by
// one: enough for every core to take a band, little enough to stay cached.
constexpr int kRowsPerBatch = 256;

}  // namespace kit
