#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace eng {

/// Builds the clips a sound book describes: instruments (a wave and its envelope), effects
/// (notes in seconds, with pitch variants) and tunes (notes in beats over chords, looping).
/// assets/sounds/FORMAT.md describes the words. Every clip is stereo at 44.1 kHz, brought to
/// the loudness its entry asks for, with no DC. A problem is listed as `FILE:/json/pointer:
/// reason` and leaves that one sound out.
std::vector<AudioClip> buildSoundBook(const nlohmann::json& book, const std::string& file,
                                      std::vector<std::string>& problems);

/// Only the effects of a sound book (quick to make), and the names of its tunes.
std::vector<AudioClip> buildSoundBookEffects(const nlohmann::json& book, const std::string& file,
                                             std::vector<std::string>& problems,
                                             std::vector<std::string>& tunes);
/// One tune of a sound book (a few tens of milliseconds of work); empty with a problem when
/// it has one.
std::vector<AudioClip> buildSoundBookTune(const nlohmann::json& book, const std::string& file,
                                          const std::string& name,
                                          std::vector<std::string>& problems);

/// Reads a sound book file; null with one problem when it is unreadable or not JSON.
std::shared_ptr<const nlohmann::json> readSoundBook(const std::string& path,
                                                    std::vector<std::string>& problems);

}  // namespace eng
