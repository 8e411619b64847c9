#pragma once
// Structure-aware mutation for JSON inputs: the document is parsed, a few of its nodes are
// changed, moved or copied, and it is written back. Most results stay well-formed scenes and
// templates that reach the loader's deeper checks and the frames after a good load, which
// flipping bytes alone almost never does.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>

namespace fuzz {

/// Mutates the JSON text in `data` (up to `maxSize` bytes) in place; the new size. Falls back
/// to byte mutation (`fallback`) for text that is not JSON or a result that would not fit.
std::size_t mutateJson(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed,
                       std::size_t (*fallback)(std::uint8_t*, std::size_t, std::size_t));

/// One random change to `doc` (exposed for tests of the mutator itself).
void mutateOnce(nlohmann::json& doc, std::mt19937& rng);

}  // namespace fuzz
