// A small mutation fuzzer for the readers of outside bytes: each target makes
// valid samples with our own writers and runs a reader over damaged copies.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;

struct Target {
    std::string name;
    // Valid inputs, written by our own writers.
    std::function<std::vector<Bytes>()> samples;
    // Reads one input (and uses what was read). Framework exceptions are the
    // clean way to refuse; anything else escaping counts as a fault.
    std::function<void(const Bytes&)> run;
};

// Registers a target at start-up.
struct Register {
    explicit Register(Target target);
};

// A scratch file for readers that take a path; the name keeps the extension.
std::string ScratchPath(const std::string& extension);
void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

// A metafile ("wmf" or "emf") recorded by our own writer, for other targets.
Bytes RecordedPicture(const std::string& extension);

}  // namespace fuzz
