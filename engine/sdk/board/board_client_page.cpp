// The board client in the page: no threads, every exchange started at once through the page's
// fetch (BoardConfig::send) and answered later, one upload (or registration) at a time; what the
// desktop keeps in the board folder lives in the page's storage, so the player's id and the
// upload queue outlast a closed tab. The waits between tries are counted in poll(), once a frame.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/sdk/board/board_client_impl.hpp"

namespace eng::board {

namespace {

using nlohmann::json;

// Read from the steady clock, so a change of the wall clock neither shortens nor stretches a wait.
// The origin is arbitrary: the value is of use only against nextTry_, which is set from the same
// clock.
double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Two flows share this state. pump() starts a registration or the front upload and sets busy_; the
// answer comes through answered() to registered() or uploaded(), which clear busy_ and then pump
// again or set a wait through failed(). Reports, boards, recordings and forget() go straight to
// send() and do not look at busy_. Callbacks from the caller do not run when an answer arrives:
// they are put in answers_ and run in poll(), so both retries and callbacks need poll() to be
// called regularly.
class PageClient : public BoardClient::Impl {
public:
    // wait_ is read from c_, not from the parameter, which has been moved from by then; this
    // relies on c_ being declared before wait_. The constructor sends nothing itself.
    explicit PageClient(BoardConfig config) : c_(std::move(config)), wait_(c_.firstRetrySeconds) {
        std::string text;
        if (read("player", text) && validCredentials(text)) credentials_ = text;
        if (read("queue", text)) {
            // With exceptions turned off, broken text parses to a discarded value, which is not an
            // array, and the queue starts empty.
            json q = json::parse(text, nullptr, false);
            if (q.is_array())
                for (const json& e : q)
                    if (e.is_object() && e.value("s", json()).is_string() &&
                        e.value("t", json()).is_string())
                        queue_.push_back(
                            {next_++, e["s"].get<std::string>(), e["t"].get<std::string>()});
        }
        if (read("boards", text)) {
            json j = json::parse(text, nullptr, false);
            if (j.is_object()) cache_ = std::move(j);
        }
    }
    ~PageClient() override { *alive_ = false; }

    // Only records the wish. pump() registers if there are no credentials; with stored ones it
    // goes on to the queue.
    void signIn() override {
        wantRegister_ = true;
        pump();
    }

    void report(int level) override {
        if (paused_ || credentials_.empty()) return;  // not signed in yet: not kept for later
        send(reportRequest(level, credentials_), Asked(Ask::Report));  // whatever comes of it
    }

    void queueSession(const std::string& session, std::string text) override {
        if (paused_) return;
        // The new one holds all of an older one of the same session still waiting.
        std::erase_if(queue_,
                      [&](const Entry& e) { return e.session == session && e.n != sending_; });
        // total counts the new text before it is in the queue, so the loop makes room for it but
        // cannot drop it. With a cap of 100, waiting texts of 60 and 30 and a new one of 40, total
        // is 130; dropping the 60 leaves 70 and the loop ends. A new text larger than the cap is
        // still queued.
        std::size_t total = text.size();
        for (const Entry& e : queue_) total += e.text.size();
        // Capped: the oldest go first.
        for (auto it = queue_.begin(); it != queue_.end() && total > c_.queueCapBytes;) {
            // The entry being uploaded stays, as its answer is still to come. sending_ is 0 when
            // there is none, and no entry has that number because next_ starts at 1.
            if (it->n == sending_) {
                ++it;
                continue;
            }
            total -= it->text.size();
            logInfo("board: the upload queue is full: dropped its oldest recording");
            it = queue_.erase(it);
        }
        queue_.push_back({next_++, session, std::move(text)});
        // A failed save leaves the entry in memory, where pump() can still send it. The message is
        // logged once per client, not for each recording.
        if (!save() && !saidFull_) {
            saidFull_ = true;
            logError(
                "board: cannot keep a recording in the page's storage (it may be full): it "
                "is uploaded only while the page is open");
        }
        pump();
    }

    // done is called unchecked from poll(), so it must hold a function. It gets the fresh board,
    // failing that the kept one, failing that nullopt.
    void fetchBoard(const std::string& board,
                    std::function<void(std::optional<BoardView>)> done) override {
        HttpRequest r;
        std::string id = playerId();
        r.url = "/v1/boards/" + board + "?top=10&around=2" + (id.empty() ? "" : "&player=" + id);
        r.timeoutSeconds = 10;
        Asked a(Ask::Board);
        a.board = board;
        a.onBoard = std::move(done);
        send(std::move(r), std::move(a));
    }

    std::optional<BoardView> cachedBoard(const std::string& board) const override {
        auto it = cache_.find(board);
        if (it == cache_.end() || !it->is_object() || !it->contains("data")) return std::nullopt;
        // The last field tells a kept copy from a board just fetched: false here, true in
        // answered().
        return BoardView{(*it)["data"], it->value("fetched", ""), false};
    }

    void fetchRecording(long session,
                        std::function<void(std::optional<std::string>)> done) override {
        HttpRequest r;
        r.url = "/v1/sessions/" + std::to_string(session) + "/recording";
        r.timeoutSeconds = 20;
        Asked a(Ask::Recording);
        a.onRecording = std::move(done);
        send(std::move(r), std::move(a));
    }

    void forget(std::function<void(bool)> done) override {
        Asked a(Ask::Forget);
        a.bearer = credentials_;
        a.onForget = std::move(done);
        // Without credentials there is no player to delete on the board, so the request is skipped
        // and a made-up 200 runs the same local clearing. done still waits for poll().
        if (a.bearer.empty()) {
            answered(a, {200, ""});
            return;
        }
        HttpRequest r;
        r.method = "DELETE";
        r.url = "/v1/players/me";
        r.bearer = a.bearer;
        r.timeoutSeconds = 20;
        send(std::move(r), std::move(a));
    }

    void dropQueue() override {
        // An upload under way is not stopped; its answer then finds no entry with its number and
        // erases nothing.
        queue_.clear();
        write("queue", "");
    }
    // Pausing holds back new uploads, reports and queueing, but not an exchange under way, nor a
    // wanted registration, which pump() looks at before paused_.
    void setEnabled(bool on) override {
        paused_ = !on;
        pump();
    }
    bool enabled() const override { return !paused_; }

    void poll() override {
        // A retry has no timer of its own: this call is what starts it once nextTry_ has passed.
        pump();
        std::vector<std::function<void()>> now;
        // Swapped out first because a callback may add to answers_, as forget() does at once
        // without credentials, and growing the vector being walked would invalidate the loop. What
        // is added waits for the next poll().
        now.swap(answers_);
        for (auto& fn : now) fn();
    }
    // The page cannot wait: what has not gone stays in the storage for the next visit.
    bool drain(double) override { return queue_.empty(); }
    // Gives up the retry wait and asks for keepalive on the upload it starts. If an exchange is
    // already out, busy_ stops pump() and that exchange keeps the setting it was sent with.
    void flush() override {
        nextTry_ = 0;
        pump(true);
    }
    // Takes the first 16 characters of the credentials; this length has to match the player part
    // before the dot.
    std::string playerId() const override {
        return credentials_.empty() ? credentials_ : credentials_.substr(0, 16);
    }
    int queued() const override { return static_cast<int>(queue_.size()); }

private:
    struct Entry {
        std::uint64_t n;  // in the order queued
        std::string session, text;
    };

    // Empty text counts as nothing stored, which is what lets a write of "" serve as a deletion. A
    // config without a reader also gives false.
    bool read(const char* what, std::string& text) const {
        return c_.read && c_.read(c_.folder + " " + what, text) && !text.empty();
    }
    bool write(const char* what, const std::string& text) const {
        return c_.write && c_.write(c_.folder + " " + what, text);
    }
    // Writes the whole queue each time, the entry being uploaded included, so a tab closed before
    // the answer sends that recording again on the next visit.
    bool save() const {
        if (queue_.empty()) return write("queue", "");
        json q = json::array();
        for (const Entry& e : queue_) q.push_back({{"s", e.session}, {"t", e.text}});
        return write("queue", q.dump());
    }

    // What an exchange was for, and whom its answer goes to.
    enum class Ask { Register, Upload, Report, Board, Recording, Forget };
    // Travels with the exchange and comes back with its answer; only the fields its ask needs are
    // filled.
    struct Asked {
        explicit Asked(Ask a) : ask(a) {}
        Ask ask;
        std::uint64_t n = 0;        // Upload: the queue entry
        std::string board, bearer;  // Board: which; Forget: the player's
        std::function<void(std::optional<BoardView>)> onBoard;
        std::function<void(std::optional<std::string>)> onRecording;
        std::function<void(bool)> onForget;
    };

    // Answers come from the browser's event loop; one for a client gone meanwhile is dropped.
    void send(HttpRequest r, Asked asked) {
        r.url = c_.url + r.url;
        std::weak_ptr<bool> alive = alive_;
        // The callback holds a bare this, so it has to check the flag before touching the client.
        // The weak pointer alone is not the test: the destructor sets the flag to false while the
        // flag itself still exists.
        c_.send(r, [alive, this, asked = std::move(asked)](HttpResponse a) {
            if (auto live = alive.lock(); live && *live) answered(asked, a);
        });
    }

    void answered(const Asked& asked, const HttpResponse& a) {
        switch (asked.ask) {
            case Ask::Register: registered(a); break;
            case Ask::Upload: uploaded(asked.n, a.status, a); break;
            case Ask::Report: break;
            case Ask::Board: {
                // A status other than 200 gives null and a broken body a discarded value. Neither
                // is an object, so both fall through to the kept board.
                json j = a.status == 200 ? json::parse(a.body, nullptr, false) : json();
                std::optional<BoardView> v;
                if (j.is_object() && j.contains("top") && j["top"].is_array()) {
                    cache_[asked.board] = json{{"data", j}, {"fetched", boardToday()}};
                    write("boards", cache_.dump());
                    v = BoardView{j, boardToday(), true};
                }
                if (!v) v = cachedBoard(asked.board);
                answers_.push_back([done = asked.onBoard, v] { done(v); });
                break;
            }
            case Ask::Recording: {
                std::optional<std::string> text;
                // An empty body with status 200 is still a text; nullopt stands for the other
                // statuses.
                if (a.status == 200) text = a.body;
                answers_.push_back([done = asked.onRecording, text] { done(text); });
                break;
            }
            case Ask::Forget: {
                // With a 401 the board does not accept these credentials any more, so that counts
                // as forgotten too.
                const bool ok = a.status == 200 || a.status == 401;
                if (ok) {
                    if (credentials_ == asked.bearer) credentials_.clear();
                    wantRegister_ = false;
                    write("player", "");
                    // Kept boards may have been fetched with the player's id in the request, so
                    // they go as well.
                    cache_ = json::object();
                    write("boards", "");
                }
                answers_.push_back([done = asked.onForget, ok] {
                    if (done) done(ok);
                });
                break;
            }
        }
    }

    void registered(const HttpResponse& a) {
        // Cleared before anything else, because the pump() below would return at once while it is
        // set.
        busy_ = false;
        json j = a.status == 201 ? json::parse(a.body, nullptr, false) : json();
        std::string c;
        if (j.is_object() && j.value("player", json()).is_string() &&
            j.value("secret", json()).is_string())
            c = j["player"].get<std::string>() + "." + j["secret"].get<std::string>();
        // A wrong status, a broken body or a missing field leaves c empty, so this one check has
        // to turn those away along with malformed credentials.
        if (!validCredentials(c)) {
            failed(a);
            return;
        }
        credentials_ = c;
        wait_ = c_.firstRetrySeconds;
        if (!write("player", c)) logError("board: cannot keep the player's id in the page");
        pump();
    }

    void uploaded(std::uint64_t n, int s, const HttpResponse& a) {
        busy_ = false;
        sending_ = 0;
        if (s == 202 || s == 400 || s == 404 || s == 413 || s == 422) {
            // Sent, or refused for what it is: sending it again would not change that.
            if (s != 202)
                logInfo("board: a recording was refused (" + std::to_string(s) +
                        "): dropped from the queue");
            // Erased by number and not from the front: dropQueue() may have emptied the queue and
            // newer entries may have followed while the upload was out.
            std::erase_if(queue_, [n](const Entry& q) { return q.n == n; });
            save();
            wait_ = c_.firstRetrySeconds;
        } else if (s == 401) {
            // The board does not know this player (its data was reset): register anew.
            credentials_.clear();
            // The entry stays queued: the pump() below starts the registration, and the recording
            // goes out later with the new credentials.
            wantRegister_ = true;
            write("player", "");
        } else {
            failed(a);
            return;
        }
        pump();
    }

    void failed(const HttpResponse& a) {
        // With wait_ at 5, a 429 asking for 120 gives a pause of 120, one asking for 2 keeps 5,
        // and one asking for 7200 is held to 3600. wait_ doubles to 10 whatever the pause was, up
        // to lastRetrySeconds, until a registration or a settled upload sets it back.
        double pause = wait_;
        if (a.status == 429 && a.retryAfter >= 0)
            pause = std::max(pause, static_cast<double>(std::min<long>(a.retryAfter, 3600)));
        nextTry_ = nowSeconds() + pause;
        wait_ = std::min(wait_ * 2, c_.lastRetrySeconds);
    }

    // The uploader's next step, if it is time for one: the registration, then the queue in order.
    void pump(bool going = false) {
        // The one gate for registrations and uploads: busy_ keeps a second exchange from starting,
        // nextTry_ holds back after a failure. Callers can therefore pump whenever something may
        // have changed.
        if (busy_ || nowSeconds() < nextTry_) return;
        if (credentials_.empty()) {
            if (!wantRegister_) return;
            busy_ = true;
            HttpRequest r;
            r.method = "POST";
            r.url = "/v1/players";
            send(std::move(r), Asked(Ask::Register));
            return;
        }
        if (paused_ || queue_.empty()) return;
        const Entry& e = queue_.front();
        busy_ = true;
        sending_ = e.n;
        HttpRequest r;
        r.method = "POST";
        r.url = "/v1/sessions";
        // Copied, not moved: the entry must stay whole in the queue for another try.
        r.body = e.text;
        r.contentType = "text/plain";
        r.bearer = credentials_;
        r.timeoutSeconds = 60;
        r.keepalive = going;
        Asked a(Ask::Upload);
        a.n = e.n;
        send(std::move(r), std::move(a));
    }

    BoardConfig c_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string credentials_;  // "PLAYER.SECRET", empty before registration
    std::vector<Entry> queue_;
    std::uint64_t next_ = 1, sending_ = 0;  // sending_: the entry being uploaded, 0 for none
    bool wantRegister_ = false, paused_ = false, busy_ = false, saidFull_ = false;
    // wait_ is the pause the next failure will cost; nextTry_ is the time in nowSeconds() before
    // which pump() starts nothing.
    double wait_, nextTry_ = 0;
    json cache_ = json::object();
    std::vector<std::function<void()>> answers_;  // for poll()
};

}  // namespace

std::unique_ptr<BoardClient::Impl> pageBoardClient(BoardConfig config) {
    return std::make_unique<PageClient>(std::move(config));
}

}  // namespace eng::board
