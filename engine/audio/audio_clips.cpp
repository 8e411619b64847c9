/*
 * Hands out clips by name, from WAV files read at once and from sound book entries made only when
 * wanted. Ready clips sit in clips_, while pending_ ties each remaining name to a job, which find,
 * makeNext, makeEffects or the worker thread takes from Waiting through Making to Made. finish
 * then files the job's clips into clips_. mutex_ guards job states, pending_, queue_ and the
 * flags. The worker never touches clips_ or failed_, which are read without the lock, so calls
 * that use them belong on one thread.
 */
#include "engine/audio/audio_clips.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/audio/sound_book.hpp"
#include "engine/audio/wav_reader.hpp"
#include "engine/base/log.hpp"
#include "engine/base/threads.hpp"

namespace eng {

AudioClips::~AudioClips() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    // Joined with the lock released: the worker needs it to end the sound in hand and to see
    // stop_.
    if (worker_.joinable()) worker_.join();
}

void AudioClips::loadBook(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::vector<std::string> problems;
    if (auto book = readSoundBook(path, problems)) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (SoundBookEntry& e : soundBookEntries(*book, path, problems)) {
            auto job = std::make_shared<Job>();
            job->book = book;
            job->file = path;
            job->entry = std::move(e.entry);
            job->tune = e.tune;
            job->names = std::move(e.clips);
            for (const std::string& name : job->names) {
                clips_.erase(name);
                // A name listed again goes to the later job; an earlier job left with no name is
                // skipped when its turn comes.
                pending_[name] = job;
            }
            queue_.push_back(std::move(job));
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
        // A bad file also takes away the book's sound of that name, ready or pending, so find
        // returns null for it.
        clips_.erase(name);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pending_.erase(name);
        }
        failed_.insert(name);
        return false;
    }
    clip.name = name;
    add(std::move(clip));
    return true;
}

// A long sound (a tune) is kept in 16 bits: half the memory, nothing a listener hears.
void AudioClips::keepCompact(AudioClip& clip) {
    // A stereo minute at 44100 Hz is 5,292,000 samples: about 21 MB as floats, 10.6 MB packed. A
    // clip of exactly 5 seconds stays in floats.
    if (clip.duration() > kCompactSeconds) clip.pack();
}

void AudioClips::add(AudioClip clip) {
    keepCompact(clip);
    // Copied first, because the clip is moved from below and its name goes with it.
    std::string name = clip.name;
    {
        // The book's sound of that name, if it is still to come, is dropped when it is made.
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.erase(name);
    }
    if (auto it = failed_.find(name); it != failed_.end()) failed_.erase(it);
    clips_[name] = std::make_shared<const AudioClip>(std::move(clip));
}

// Runs without the lock and touches nothing but the job. An exception must not leave it: on the
// worker thread that would end the program, and the job would never become Made.
void AudioClips::make(Job& job) {
    SoundBookEntry entry{job.entry, job.tune, job.names};
    try {
        job.clips = buildSoundBookEntry(*job.book, job.file, entry, job.problems);
        for (AudioClip& c : job.clips) keepCompact(c);
    } catch (const std::exception& e) {  // out of memory: that sound is left out
        job.clips.clear();
        job.problems.push_back(job.file + ": " + job.entry + " could not be made (" + e.what() +
                               ")");
    }
}

void AudioClips::makeHere(Job& job, std::unique_lock<std::mutex>& lock) {
    // Marked before unlocking, so that another thread finding the job waits for it instead of
    // making it twice. The caller's shared_ptr keeps the job alive meanwhile, even if the maps
    // drop theirs.
    job.state = Job::State::Making;
    lock.unlock();
    make(job);
    lock.lock();
    job.state = Job::State::Made;
    made_.notify_all();
}

bool AudioClips::wanted(const Job& job) const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const auto& p) { return p.second.get() == &job; });
}

void AudioClips::finish(const std::shared_ptr<Job>& job, std::unique_lock<std::mutex>& lock) {
    if (job->state == Job::State::Waiting) makeHere(*job, lock);
    // Returns at once when the job was made just above or earlier by the worker; otherwise sleeps
    // until makeHere notifies.
    made_.wait(lock, [&] { return job->state == Job::State::Made; });
    // Filed under the names still waiting for it (a WAV may have taken one meanwhile).
    for (AudioClip& c : job->clips) {
        auto p = pending_.find(c.name);
        if (p == pending_.end() || p->second != job) continue;
        pending_.erase(p);
        const std::string name = c.name;
        clips_[name] = std::make_shared<const AudioClip>(std::move(c));
    }
    job->clips.clear();
    // Names the job produced no clip for leave too. If an entry for two names fails, both go, and
    // find returns null instead of trying again.
    std::erase_if(pending_, [&](const auto& p) { return p.second == job; });
    // Taken out of the job so that each problem is logged once, and logged unlocked so the worker
    // is not held up.
    std::vector<std::string> problems = std::move(job->problems);
    job->problems.clear();
    lock.unlock();
    for (const std::string& problem : problems) logError(problem);
    lock.lock();
}

std::shared_ptr<const AudioClip> AudioClips::find(std::string_view name) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (auto p = pending_.find(name); p != pending_.end()) {
            // Holds its own reference, since finish erases the pending_ entry that p points to.
            std::shared_ptr<Job> job = p->second;
            finish(job, lock);
        }
    }
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> AudioClips::names() const {
    std::vector<std::string> out;
    for (const auto& [name, clip] : clips_) out.push_back(name);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // No name comes out twice: whatever puts a name in one map removes it from the other.
        for (const auto& [name, job] : pending_) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool AudioClips::pending(std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Also true for a sound the worker has made but finish has not filed yet.
    return pending_.find(name) != pending_.end();
}

bool AudioClips::makeAhead() {
    if (!kThreads) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (ahead_ || stop_) return ahead_;
    // A finished thread must be joined before worker_ is assigned again. This cannot deadlock: the
    // worker clears ahead_ as its last act under the lock, which is held here.
    if (worker_.joinable()) worker_.join();  // done with an earlier round
    try {
        worker_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        return false;  // no thread to be had: sounds are made when asked for
    }
    // The new thread blocks on the mutex until this returns, so it cannot clear ahead_ before it
    // is set.
    ahead_ = true;
    return true;
}

void AudioClips::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_ && !queue_.empty()) {
        std::shared_ptr<Job> job = std::move(queue_.front());
        // Made clips stay in their job; filing them is left to finish on the asking side.
        queue_.pop_front();
        // Skipped: one made already where it was asked for, or whose every name a WAV took.
        if (job->state == Job::State::Waiting && wanted(*job)) makeHere(*job, lock);
    }
    // Cleared under the same lock that saw the queue empty, so a job added later finds ahead_
    // false and makeAhead starts a new round.
    ahead_ = false;
}

bool AudioClips::makingAhead(std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto p = pending_.find(name);
    if (p == pending_.end()) return false;
    // Made already: asking for it only files it.
    return ahead_ && p->second->state != Job::State::Made;
}

void AudioClips::hurry(std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto p = pending_.find(name);
    if (p == pending_.end()) return;
    // With A, B, C queued, hurrying C gives C, A, B. A job already taken by the worker is no
    // longer queued and needs no move.
    auto at = std::find(queue_.begin(), queue_.end(), p->second);
    if (at == queue_.end() || at == queue_.begin()) return;
    std::shared_ptr<Job> job = std::move(*at);
    queue_.erase(at);
    queue_.push_front(std::move(job));
}

bool AudioClips::makeNext() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!queue_.empty()) {
        std::shared_ptr<Job> job = std::move(queue_.front());
        queue_.pop_front();
        // find leaves its job in the queue, so those already made are passed over here without
        // counting as this call's one sound.
        if (job->state == Job::State::Made || !wanted(*job)) continue;
        finish(job, lock);
        return true;
    }
    return false;
}

void AudioClips::makeEffects() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Walks a copy because finish releases the lock, and the worker may pop from queue_ meanwhile.
    // State and names are checked afresh for each job for the same reason.
    const std::deque<std::shared_ptr<Job>> all = queue_;
    for (const std::shared_ptr<Job>& job : all)
        if (!job->tune && job->state != Job::State::Made && wanted(*job)) finish(job, lock);
}

}  // namespace eng
