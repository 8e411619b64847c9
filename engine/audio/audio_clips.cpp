#include "engine/audio/audio_clips.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/audio/sound_book.hpp"
#include "engine/audio/wav_reader.hpp"
#include "engine/platform/log.hpp"

namespace eng {

void AudioClips::loadBook(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::vector<std::string> problems, tunes;
    if (auto book = readSoundBook(path, problems)) {
        for (AudioClip& c : buildSoundBookEffects(*book, path, problems, tunes)) add(std::move(c));
        for (const std::string& name : tunes) {
            clips_.erase(name);
            pending_[name] = {book, path};
        }
    }
    for (const std::string& p : problems) logError(p);
}

void AudioClips::loadFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".wav") files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // the log reads the same on every run
    for (const fs::path& p : files) loadWav(p.stem().string(), p.string());
}

bool AudioClips::loadWav(const std::string& name, const std::string& path) {
    AudioClip clip;
    std::string error;
    if (!loadWavFile(path, clip, error)) {
        logError(path + ": " + error);
        clips_.erase(name);
        failed_.insert(name);
        return false;
    }
    clip.name = name;
    add(std::move(clip));
    return true;
}

void AudioClips::add(AudioClip clip) {
    std::string name = clip.name;
    pending_.erase(name);
    if (auto it = failed_.find(name); it != failed_.end()) failed_.erase(it);
    clips_[name] = std::make_shared<const AudioClip>(std::move(clip));
}

std::shared_ptr<const AudioClip> AudioClips::find(std::string_view name) {
    if (auto p = pending_.find(name); p != pending_.end()) {
        Pending made = std::move(p->second);
        const std::string tune(name);
        pending_.erase(p);
        std::vector<std::string> problems;
        for (AudioClip& c : buildSoundBookTune(*made.book, made.file, tune, problems))
            add(std::move(c));
        for (const std::string& problem : problems) logError(problem);
    }
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> AudioClips::names() const {
    std::vector<std::string> out;
    for (const auto& [name, clip] : clips_) out.push_back(name);
    for (const auto& [name, book] : pending_) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace eng
