#pragma once
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace eng {

/// The clips by name: those synthesized from a sound book and WAV files from a sounds folder.
class AudioClips {
public:
    /// Builds the effects of a sound book file (see sound_book.hpp) at once and each of its tunes
    /// the first time it is asked for, which keeps start-up quick. Each problem is an error line
    /// and leaves its sound out. A missing file is no error: there is nothing to build.
    void loadBook(const std::string& path);
    /// Loads every `<folder>/<name>.wav` under its name; a WAV replaces a built-in of that name.
    /// A missing folder is no error; a bad file logs one error line and its name plays nothing.
    void loadFolder(const std::string& folder);
    /// Loads one WAV file under `name`; false (and an error line) when it is unreadable or
    /// malformed, after which `name` plays nothing.
    bool loadWav(const std::string& name, const std::string& path);
    /// Adds or replaces a clip (call before it is played).
    void add(AudioClip clip);

    /// The clip of that name (a tune not made yet is made now), or null when there is none or
    /// its file was bad.
    std::shared_ptr<const AudioClip> find(std::string_view name);
    /// A name whose file failed to load (already reported).
    bool failed(std::string_view name) const { return failed_.find(name) != failed_.end(); }
    std::vector<std::string> names() const;

private:
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
    std::set<std::string, std::less<>> failed_;
    struct Pending {
        std::shared_ptr<const nlohmann::json> book;
        std::string file;
    };
    std::map<std::string, Pending, std::less<>> pending_;  // tunes of a book, made when needed
};

}  // namespace eng
