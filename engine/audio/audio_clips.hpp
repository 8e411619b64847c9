#pragma once
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace eng {

/// The clips by name: those synthesized from a sound book and WAV files from a sounds folder.
class AudioClips {
public:
    AudioClips() = default;
    AudioClips(const AudioClips&) = delete;
    /// Waits for a sound being made ahead (see makeAhead) and makes no more.
    ~AudioClips();

    /// Reads a sound book file (see sound_book.hpp): its names are known at once, each sound is
    /// made the first time it is asked for (or ahead, see makeAhead), which keeps start-up quick.
    /// Each problem is an error line and leaves its sound out; a problem of one entry shows when
    /// it is made. A missing file is no error: there is nothing to build.
    void loadBook(const std::string& path);
    /// Loads every `<folder>/<name>.wav` under its name; a WAV replaces a built-in of that name.
    /// A missing folder is no error; a bad file logs one error line and its name plays nothing.
    void loadFolder(const std::string& folder);
    /// Loads one WAV file under `name`; false (and an error line) when it is unreadable or
    /// malformed, after which `name` plays nothing.
    bool loadWav(const std::string& name, const std::string& path);
    /// Adds or replaces a clip (call before it is played).
    void add(AudioClip clip);

    /// The clip of that name (a sound not made yet is made now, or waited for when it is being
    /// made ahead), or null when there is none or its file was bad.
    std::shared_ptr<const AudioClip> find(std::string_view name);
    /// A name whose file failed to load (already reported).
    bool failed(std::string_view name) const { return failed_.find(name) != failed_.end(); }
    std::vector<std::string> names() const;

    /// Whether `name` is a sound of the book not made yet.
    bool pending(std::string_view name);
    /// Starts making every sound not made yet on a thread of its own, one after another in the
    /// book's order (hurry() puts one first). Its problems are logged when its sound is next
    /// asked for. False (nothing started) where the build has no threads.
    bool makeAhead();
    /// Whether the thread of makeAhead will make `name`: asking for it now would wait for it.
    bool makingAhead(std::string_view name);
    /// Puts `name` first in what is left to make ahead.
    void hurry(std::string_view name);
    /// Makes one sound not made yet here and now, the hurried first; false when none is left.
    bool makeNext();
    /// Makes every effect not made yet here and now (the tunes stay to be made when wanted).
    void makeEffects();
    /// Clips longer than this are kept in 16 bits (AudioClip::pack).
    static constexpr float kCompactSeconds = 5.0f;

private:
    struct Job {
        std::shared_ptr<const nlohmann::json> book;
        std::string file;
        std::string entry;
        bool tune = false;
        std::vector<std::string> names;  // the clips it makes
        enum class State { Waiting, Making, Made } state = State::Waiting;
        std::vector<AudioClip> clips;
        std::vector<std::string> problems;
    };
    static void make(Job& job);
    static void keepCompact(AudioClip& clip);
    // With the lock held: makes a waiting job (unlocked meanwhile), then wakes whoever waits.
    void makeHere(Job& job, std::unique_lock<std::mutex>& lock);
    // With the lock held: waits for or makes `job`, then files its clips.
    void finish(const std::shared_ptr<Job>& job, std::unique_lock<std::mutex>& lock);
    void work();
    bool wanted(const Job& job) const;  // some name still waits for it

    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
    std::set<std::string, std::less<>> failed_;

    // Sounds of a book not made yet, by clip name (the variants of an effect share one job);
    // the thread of makeAhead takes them from the front of `queue_`.
    mutable std::mutex mutex_;
    std::condition_variable made_;
    std::map<std::string, std::shared_ptr<Job>, std::less<>> pending_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::thread worker_;
    bool ahead_ = false;  // the worker runs until queue_ is empty
    bool stop_ = false;
};

}  // namespace eng
