// The desktop's board client: two worker threads (reports, boards and recordings on one, the
// uploads on the other) over blocking HTTP, and the board folder's files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/sdk/board/board_client.hpp"
#include "engine/sdk/board/board_client_impl.hpp"

namespace eng::board {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// False, with out untouched, when the file cannot be opened. An empty file is a success with empty
// text.
bool readFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return static_cast<bool>(in) || in.eof();
}

// Written whole under a temporary name and renamed into place, so a crash leaves the old file
// or the new one; `mode` for a file only the player may read.
bool writeFileAtomic(const fs::path& p, const std::string& text, mode_t mode) {
    fs::path tmp = p;
    tmp += ".tmp";
    ::unlink(tmp.c_str());
    // O_EXCL makes the open fail if the name exists, hence the unlink before it: a leftover from a
    // crash would otherwise block each later write. A newly created file is also sure to get its
    // permissions from mode.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return false;
    const char* d = text.data();
    std::size_t left = text.size();
    bool ok = true;
    // write() may take only part of the text: if it accepts 4 of 10 bytes, d moves on by 4 and the
    // loop goes round for the other 6.
    while (left > 0) {
        ssize_t n = ::write(fd, d, left);
        if (n <= 0) {
            ok = false;
            break;
        }
        d += n;
        left -= static_cast<std::size_t>(n);
    }
    // The call stands before "&& ok" so that fsync and close run even after a failed write; the
    // other way round, the descriptor would leak. Syncing before the rename keeps the final name
    // from pointing at data that has not reached the disk.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), p.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

// One worker thread running jobs in order.
class Lane {
public:
    Lane() : thread_([this] { run(); }) {}
    ~Lane() { stop(); }
    void post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(m_);
            jobs_.push_back(std::move(job));
        }
        cv_.notify_one();
    }
    // Waits for the job under way and discards those still queued, whose answers then never come.
    // A second call, such as the destructor's after an explicit stop, returns early. It must not
    // be called from a job on the lane, since a thread cannot join itself.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(m_);
            if (stopping_) return;
            stopping_ = true;
            jobs_.clear();
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            // Jobs run without the lock, so post() does not wait for a slow exchange and a job may
            // itself post another.
            lock.unlock();
            job();
            lock.lock();
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    // Has to stay the last member: the thread can enter run() before the constructor is done, and
    // the mutex, the condition and the job list must exist by then.
    std::thread thread_;
};

// All that the main thread, the quick lane and the uploader share. m guards the credentials,
// flags, cache, answers and changes to the queue folder; it is not recursive, so a method that
// locks it must not be called with it held. config and the paths are set before the threads start
// and only read afterwards. Exchanges run without the lock, and their results go back to the main
// thread through answers. Both workers use a plain pointer to this object, so they must be joined
// before it is destroyed.
struct State {
    BoardConfig config;
    fs::path folder, queueDir;

    mutable std::mutex m;
    std::condition_variable cv;  // the uploader waits on it
    std::string credentials;     // "PLAYER.SECRET", empty before registration
    bool stopping = false, wantRegister = false, paused = false;
    std::atomic<bool> cancel{false};  // the client is going: exchanges under way end
    std::string inFlight;             // the queue file being uploaded
    std::uint64_t nextSeq = 0;
    json cache = json::object();
    std::vector<std::function<void()>> answers;  // for the main thread

    std::unique_ptr<Lane> quick;  // reports, boards, recordings, forget
    std::thread uploader;

    // For the workers, as it blocks until the exchange ends. An exception from config.http becomes
    // a default response, because one leaving a thread's function would end the program.
    HttpResponse call(HttpRequest r) {
        r.url = config.url + r.url;
        r.cancel = &cancel;
        try {
            return config.http(r);
        } catch (...) {
            return {};
        }
    }
    // Takes the lock itself, so jobs call it after their own locked block has closed.
    void answer(std::function<void()> fn) {
        std::lock_guard<std::mutex> lock(m);
        answers.push_back(std::move(fn));
    }
    std::string creds() const {
        std::lock_guard<std::mutex> lock(m);
        return credentials;
    }

    // Takes no lock: it runs in the client's constructor, before either worker exists. The line
    // ending is trimmed because registerPlayer() writes one after the credentials.
    void loadCredentials() {
        std::string text;
        if (!readFile(folder / "player", text)) return;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (validCredentials(text)) credentials = text;
    }
    // On the uploader: one registration at most at a time; false when the board said no.
    bool registerPlayer() {
        HttpRequest r;
        r.method = "POST";
        r.url = "/v1/players";
        HttpResponse a = call(r);
        if (a.status != 201) return false;
        json j = json::parse(a.body, nullptr, false);
        // On an object, [] adds a null for a missing key, so a missing field fails the string test
        // like one of a wrong type.
        if (!j.is_object() || !j["player"].is_string() || !j["secret"].is_string()) return false;
        std::string c = j["player"].get<std::string>() + "." + j["secret"].get<std::string>();
        if (!validCredentials(c)) return false;
        // A failed write is only logged: the credentials still serve this run. The file is written
        // before the lock is taken, so the main thread does not wait on the disk here.
        if (!writeFileAtomic(folder / "player", c + "\n", 0600))
            logError("board: cannot keep the player's id in " + (folder / "player").string());
        std::lock_guard<std::mutex> lock(m);
        credentials = c;
        return true;
    }

    // Names start with a number padded to 12 digits, so sorting them as text gives the order of
    // queueing: 000000000009 comes before 000000000010, while a plain 10 would sort before 9. A
    // file still being written ends in .tmp and is passed over. Takes no lock; once the threads
    // run, callers hold it.
    std::vector<fs::path> queueFiles() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(queueDir, ec))
            if (e.path().extension() == ".rec") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        return files;
    }

    void uploadLoop();
    void loadCache();
    void saveCache();
};

class ThreadedClient : public BoardClient::Impl {
public:
    explicit ThreadedClient(BoardConfig config);
    ~ThreadedClient() override;
    void signIn() override;
    void report(int level) override;
    void queueSession(const std::string& session, std::string text) override;
    void fetchBoard(const std::string& board,
                    std::function<void(std::optional<BoardView>)> done) override;
    std::optional<BoardView> cachedBoard(const std::string& board) const override;
    void fetchRecording(long session,
                        std::function<void(std::optional<std::string>)> done) override;
    void forget(std::function<void(bool)> done) override;
    void dropQueue() override;
    void setEnabled(bool on) override;
    bool enabled() const override;
    void poll() override;
    bool drain(double seconds) override;
    void flush() override {}  // the uploader goes on by itself
    std::string playerId() const override;
    int queued() const override;

private:
    std::shared_ptr<State> s_;
};

}  // namespace

std::unique_ptr<BoardClient::Impl> threadedBoardClient(BoardConfig config) {
    return std::make_unique<ThreadedClient>(std::move(config));
}

// The order matters: the paths come from the stored config, and credentials, cache and nextSeq are
// loaded without the lock, which holds only while no worker is running. The threads therefore
// start last.
ThreadedClient::ThreadedClient(BoardConfig config) : s_(std::make_shared<State>()) {
    if (!config.http) config.http = defaultHttp();
    s_->config = std::move(config);
    s_->folder = s_->config.folder;
    s_->queueDir = s_->folder / "queue";
    std::error_code ec;
    fs::create_directories(s_->queueDir, ec);
    // Only the player reads what is kept here.
    ::chmod(s_->folder.c_str(), 0700);
    s_->loadCredentials();
    s_->loadCache();
    for (const fs::path& f : s_->queueFiles()) {
        std::string name = f.filename().string();
        // strtoull stops at the dash: 000000000041-abc.rec gives 41 and nextSeq becomes 42, so new
        // recordings sort after those kept from earlier runs.
        std::uint64_t seq = std::strtoull(name.c_str(), nullptr, 10);
        s_->nextSeq = std::max(s_->nextSeq, seq + 1);
    }
    // A recording left by a run that ended without closing cannot be finished: it goes.
    for (const auto& e : fs::directory_iterator(s_->queueDir, ec))
        if (e.path().extension() == ".tmp") fs::remove(e.path(), ec);
    s_->quick = std::make_unique<Lane>();
    State* s = s_.get();
    s_->uploader = std::thread([s] { s->uploadLoop(); });
}

ThreadedClient::~ThreadedClient() {
    {
        // Set under the lock so that the uploader cannot test the flag, miss the notification and
        // then sleep on.
        std::lock_guard<std::mutex> lock(s_->m);
        s_->stopping = true;
    }
    // Comes after stopping, so an upload ended by it finds stopping set, skips its retry wait and
    // leaves its file for the next run. Without it, the joins below could last as long as the
    // timeout of an exchange.
    s_->cancel = true;
    s_->cv.notify_all();
    // Both workers must be joined here, before s_ lets go of the State they point to.
    s_->quick->stop();
    if (s_->uploader.joinable()) s_->uploader.join();
}

// Runs on the uploader thread for the life of the client, holding the lock except during waits,
// file reads and exchanges. Each turn decides afresh from the shared state, so whatever changed
// while it was unlocked is seen at the next one.
void State::uploadLoop() {
    double wait = config.firstRetrySeconds;
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
        if (stopping) return;
        if (credentials.empty()) {
            if (!wantRegister) {
                cv.wait(lock, [this] { return stopping || wantRegister; });
                continue;
            }
            // registerPlayer() takes the lock itself, and it blocks on the network.
            lock.unlock();
            bool ok = registerPlayer();
            lock.lock();
            if (!ok) {
                // Only stopping ends this wait early; a new recording or another signIn() does
                // not. With 5 as the first wait, failures are spaced 5, 10, 20 and so on, up to
                // lastRetrySeconds.
                cv.wait_for(lock, std::chrono::duration<double>(wait), [this] { return stopping; });
                wait = std::min(wait * 2, config.lastRetrySeconds);
            } else {
                wait = config.firstRetrySeconds;
            }
            continue;
        }
        // Listed from the folder on each turn, because queueSession() and dropQueue() may have
        // changed it during the last exchange.
        std::vector<fs::path> files = paused ? std::vector<fs::path>{} : queueFiles();
        if (files.empty()) {
            // Needs no condition: any wake, even a spurious one, leads to a new look at the
            // folder. The listing and the start of the wait share one hold of the lock, and
            // queueSession() adds files under it, so a new file cannot slip in between unnoticed.
            cv.wait(lock);
            continue;
        }
        fs::path file = files.front();
        // Marks the file for queueSession(), which neither replaces nor drops it while it is being
        // sent.
        inFlight = file.string();
        // Copied under the lock, as forget() on the other worker may clear the credentials during
        // the upload.
        std::string bearer = credentials;
        lock.unlock();
        std::string text;
        HttpResponse a;
        bool readable = readFile(file, text);
        if (readable) {
            HttpRequest r;
            r.method = "POST";
            r.url = "/v1/sessions";
            r.body = std::move(text);
            r.contentType = "text/plain";
            r.bearer = bearer;
            r.timeoutSeconds = 60;
            a = call(r);
        }
        lock.lock();
        inFlight.clear();
        std::error_code ec;
        // A file that cannot be read is removed as well; left at the front, it would hold up
        // everything behind it. If dropQueue() took it in the meantime, the removal finds nothing
        // and ec absorbs that.
        if (!readable || a.status == 202 || a.status == 400 || a.status == 413 || a.status == 422 ||
            a.status == 404) {
            // Sent, or refused for what it is: sending it again would not change that.
            if (readable && a.status != 202)
                logInfo("board: a recording was refused (" + std::to_string(a.status) +
                        "): dropped from the queue");
            fs::remove(file, ec);
            wait = config.firstRetrySeconds;
            continue;
        }
        if (a.status == 401) {
            // The board does not know this player (its data was reset): register anew.
            credentials.clear();
            // The recording keeps its place in the queue and is sent again after the registration.
            wantRegister = true;
            ::unlink((folder / "player").c_str());
            continue;
        }
        // With wait at 5, a 429 asking for 120 pauses for 120 and one asking for 2 still pauses
        // for 5; requests above 3600 count as 3600. The next wait doubles from 5, not from the
        // longer pause.
        double pause = wait;
        if (a.status == 429 && a.retryAfter >= 0)
            pause = std::max(pause, static_cast<double>(std::min<long>(a.retryAfter, 3600)));
        cv.wait_for(lock, std::chrono::duration<double>(pause), [this] { return stopping; });
        wait = std::min(wait * 2, config.lastRetrySeconds);
    }
}

void ThreadedClient::signIn() {
    {
        std::lock_guard<std::mutex> lock(s_->m);
        s_->wantRegister = true;
    }
    s_->cv.notify_all();
}

// Resuming needs the notification, since a paused uploader sleeps without a time limit. Pausing
// does not stop an upload under way, and registration goes on regardless.
void ThreadedClient::setEnabled(bool on) {
    {
        std::lock_guard<std::mutex> lock(s_->m);
        s_->paused = !on;
    }
    s_->cv.notify_all();
}

bool ThreadedClient::enabled() const {
    std::lock_guard<std::mutex> lock(s_->m);
    return !s_->paused;
}

void ThreadedClient::report(int level) {
    if (!enabled()) return;
    // Read on the main thread, so the report goes out under the player signed in when it was made,
    // however long the job waits its turn.
    std::string bearer = s_->creds();
    if (bearer.empty()) return;  // not signed in yet: the report is not kept for later
    State* s = s_.get();
    s_->quick->post([s, bearer, level] {
        s->call(reportRequest(level, bearer));  // whatever came of it
    });
}

// The lock is held from the listing to the end, so the uploader cannot pick a file that is about
// to be removed here. The caller waits for the disk meanwhile, including the sync of the new file.
void ThreadedClient::queueSession(const std::string& session, std::string text) {
    State& s = *s_;
    std::lock_guard<std::mutex> lock(s.m);
    if (s.paused) return;
    // Listed before the new file is written, so the new recording is not among those replaced or
    // dropped below, even if it exceeds the cap alone.
    std::vector<fs::path> files = s.queueFiles();
    char seq[24];
    std::snprintf(seq, sizeof seq, "%012llu", static_cast<unsigned long long>(s.nextSeq++));
    fs::path path = s.queueDir / (std::string(seq) + "-" + session + ".rec");
    // Written before any older file is removed: if it fails, what was waiting is still there.
    if (!writeFileAtomic(path, text, 0600)) {
        logError("board: cannot queue a recording in " + s.queueDir.string() +
                 " (the disk may be full): it is not uploaded");
        return;
    }
    std::error_code ec;
    // The new one holds all of an older one of the same session still waiting.
    std::string suffix = "-" + session + ".rec";
    std::uintmax_t total = fs::file_size(path, ec);
    std::vector<fs::path> kept;
    for (const fs::path& f : files) {
        std::string name = f.filename().string();
        bool same = name.size() > suffix.size() &&
                    name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        // The file being uploaded stays even for the same session; the uploader removes it once it
        // is answered.
        if (same && f.string() != s.inFlight) {
            fs::remove(f, ec);
            continue;
        }
        kept.push_back(f);
    }
    for (const fs::path& f : kept) total += fs::file_size(f, ec);
    // Capped: the oldest go first.
    for (const fs::path& f : kept) {
        // With a cap of 100, kept files of 60 and 30 and a new one of 40, total is 130; removing
        // the 60 brings it to 70 and the loop stops.
        if (total <= s.config.queueCapBytes) break;
        if (f.string() == s.inFlight) continue;
        std::uintmax_t size = fs::file_size(f, ec);
        fs::remove(f, ec);
        // total is unsigned, so min keeps the subtraction from wrapping round to a huge number.
        total -= std::min(total, size);
        logInfo("board: the upload queue is full: dropped its oldest recording " +
                f.filename().string());
    }
    s.cv.notify_all();
}

void State::loadCache() {
    std::string text;
    if (!readFile(folder / "boards.json", text)) return;
    // Broken text parses to a discarded value instead of throwing, and the cache stays an empty
    // object.
    json j = json::parse(text, nullptr, false);
    if (j.is_object()) cache = std::move(j);
}

void State::saveCache() {
    // Called with the lock held.
    writeFileAtomic(folder / "boards.json", cache.dump(), 0600);
}

// Called from the main thread and, as the fallback in fetchBoard(), from the quick lane. It
// returns a copy, so the view stays good when the cache changes.
std::optional<BoardView> ThreadedClient::cachedBoard(const std::string& board) const {
    std::lock_guard<std::mutex> lock(s_->m);
    auto it = s_->cache.find(board);
    if (it == s_->cache.end() || !it->is_object() || !it->contains("data")) return std::nullopt;
    BoardView v;
    v.data = (*it)["data"];
    v.fetched = it->value("fetched", "");
    return v;
}

// done is called unchecked in poll(), so it must hold a function. The job may use this because the
// destructor stops the lane before the object is gone.
void ThreadedClient::fetchBoard(const std::string& board,
                                std::function<void(std::optional<BoardView>)> done) {
    State* s = s_.get();
    std::string id = playerId();
    s_->quick->post([this, s, board, id, done = std::move(done)] {
        HttpRequest r;
        r.url = "/v1/boards/" + board + "?top=10&around=2" + (id.empty() ? "" : "&player=" + id);
        r.timeoutSeconds = 10;
        HttpResponse a = s->call(r);
        json j = a.status == 200 ? json::parse(a.body, nullptr, false) : json();
        std::optional<BoardView> v;
        if (j.is_object() && j.contains("top") && j["top"].is_array()) {
            std::lock_guard<std::mutex> lock(s->m);
            s->cache[board] = json{{"data", j}, {"fetched", boardToday()}};
            s->saveCache();
            v = BoardView{j, boardToday(), true};
        }
        // The lock above ended with its block, which is needed here: cachedBoard() takes the same
        // mutex.
        if (!v) v = cachedBoard(board);
        s->answer([done, v] { done(v); });
    });
}

void ThreadedClient::fetchRecording(long session,
                                    std::function<void(std::optional<std::string>)> done) {
    State* s = s_.get();
    s_->quick->post([s, session, done = std::move(done)] {
        HttpRequest r;
        r.url = "/v1/sessions/" + std::to_string(session) + "/recording";
        r.timeoutSeconds = 20;
        HttpResponse a = s->call(r);
        std::optional<std::string> text;
        if (a.status == 200) text = std::move(a.body);
        s->answer([done, text] { done(text); });
    });
}

// Runs on the quick lane, behind the jobs already posted. With no credentials ok starts true, no
// request is made and only the local clearing is done; otherwise nothing local is cleared unless
// the board agrees.
void ThreadedClient::forget(std::function<void(bool)> done) {
    std::string bearer = s_->creds();
    State* s = s_.get();
    s_->quick->post([s, bearer, done = std::move(done)] {
        bool ok = bearer.empty();
        if (!ok) {
            HttpRequest r;
            r.method = "DELETE";
            r.url = "/v1/players/me";
            r.bearer = bearer;
            r.timeoutSeconds = 20;
            HttpResponse a = s->call(r);
            // A 401 counts as done: the board does not accept these credentials any more.
            ok = a.status == 200 || a.status == 401;
        }
        if (ok) {
            std::lock_guard<std::mutex> lock(s->m);
            if (s->credentials == bearer) s->credentials.clear();
            s->wantRegister = false;
            ::unlink((s->folder / "player").c_str());
            s->cache = json::object();
            ::unlink((s->folder / "boards.json").c_str());
        }
        s->answer([done, ok] {
            if (done) done(ok);
        });
    });
}

void ThreadedClient::dropQueue() {
    std::lock_guard<std::mutex> lock(s_->m);
    std::error_code ec;
    // Takes the file in flight too. The uploader either has its text in memory already or finds it
    // unreadable and moves on.
    for (const fs::path& f : s_->queueFiles()) fs::remove(f, ec);
}

// The callbacks run on the calling thread and after the lock is released, since they may call
// client methods that take it. Answers added meanwhile wait for the next call.
void ThreadedClient::poll() {
    std::vector<std::function<void()>> now;
    {
        std::lock_guard<std::mutex> lock(s_->m);
        now.swap(s_->answers);
    }
    for (auto& fn : now) fn();
}

// Blocks the caller, looking at the folder every 20 ms. A file leaves only once its upload is
// settled, so true means nothing is still being sent. With 0 seconds it looks once. Callbacks do
// not run here; that is left to poll().
bool ThreadedClient::drain(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (queued() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return queued() == 0;
}

std::string ThreadedClient::playerId() const {
    std::string c = s_->creds();
    return c.empty() ? c : c.substr(0, 16);
}

// Counts the files on disk, the one being uploaded included, so each call reads the folder.
int ThreadedClient::queued() const {
    std::lock_guard<std::mutex> lock(s_->m);
    return static_cast<int>(s_->queueFiles().size());
}

}  // namespace eng::board
