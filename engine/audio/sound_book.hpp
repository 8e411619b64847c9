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

/// One sound of a sound book, before it is made: its entry, and the clips it will make (an
/// effect with pitch variants makes "NAME-1", "NAME-2"...).
struct SoundBookEntry {
    std::string entry;
    bool tune = false;
    std::vector<std::string> clips;
};
/// Every effect and tune of a sound book, none made yet. A book or section of the wrong shape is
/// a problem (the entries' own faults show when they are made).
std::vector<SoundBookEntry> soundBookEntries(const nlohmann::json& book, const std::string& file,
                                             std::vector<std::string>& problems);
/// Makes one entry (every variant of an effect). It only reads `book`, so entries of one book
/// can be made on several threads at once.
std::vector<AudioClip> buildSoundBookEntry(const nlohmann::json& book, const std::string& file,
                                           const SoundBookEntry& entry,
                                           std::vector<std::string>& problems);

/// Reads a sound book file; null with one problem when it is unreadable or not JSON.
std::shared_ptr<const nlohmann::json> readSoundBook(const std::string& path,
                                                    std::vector<std::string>& problems);

}  // namespace eng
