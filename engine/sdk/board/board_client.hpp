#pragma once
// The game's side of the online board (docs/board-api.md): an anonymous player registered the
// first time, the level reports, the queue of session recordings to upload, the boards and
// recordings fetched for the board screen. On the desktop every request goes out on a worker of
// its own (libcurl); in the page each one is started at once through the page's fetch and
// answered later. The frame never waits on one: answers are handed back on the main thread in
// poll().
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace eng::board {

/// One HTTP exchange, made on a worker thread.
struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::string body;
    std::string contentType;
    std::string bearer;  // "PLAYER.SECRET" or empty
    long timeoutSeconds = 20;
    const std::atomic<bool>* cancel = nullptr;  // set: the exchange ends at once, unanswered
    bool keepalive = false;  // the page may close meanwhile: the browser finishes it (small bodies)
};
struct HttpResponse {
    int status = 0;  // 0: no answer (refused, timed out, unreachable)
    std::string body;
    long retryAfter = -1;  // seconds, from Retry-After; -1 when absent
};
/// Blocks the calling (worker) thread until the exchange is over.
using HttpCall = std::function<HttpResponse(const HttpRequest&)>;
/// The desktop's own: libcurl.
HttpCall defaultHttp();

struct BoardConfig {
    std::string url;     // the board's address, without /v1/
    std::string folder;  // the player's board folder (credentials, queue, last boards)
    std::size_t queueCapBytes = std::size_t{16} << 20;
    double firstRetrySeconds = 2, lastRetrySeconds = 600;
    HttpCall http;  // empty: defaultHttp()

    /// The page's way, used instead of `http` and the folder's files when set: each exchange
    /// started at once, `done` called once it is over (from the browser's event loop, never
    /// inside a frame); texts kept by name (the page's local storage) under keys that begin
    /// with `folder`. `write` with an empty text removes the key.
    using HttpDone = std::function<void(HttpResponse)>;
    std::function<void(const HttpRequest&, HttpDone)> send;
    std::function<bool(const std::string& key, std::string& text)> read;
    std::function<bool(const std::string& key, const std::string& text)> write;
};

/// A board as last fetched, and the day (yyyy-mm-dd) it was fetched.
struct BoardView {
    nlohmann::json data;
    std::string fetched;
    bool fresh = false;  // fetched in this run
};

class BoardClient {
public:
    explicit BoardClient(BoardConfig config);
    ~BoardClient();
    BoardClient(const BoardClient&) = delete;

    /// Registers the player when this one has no id yet; afterwards the uploads may go.
    void signIn();
    /// Reports the level started: sent once, never kept or retried; a failure is silent.
    void report(int level);
    /// Queues a recording of the running session `session` (a newer one of the same session
    /// replaces one still waiting: it holds all of it), on disk, for upload.
    void queueSession(const std::string& session, std::string text);
    /// Fetches a board ("levels", "level/5"): `done` runs on the main thread with what the board
    /// answered, or with the last one kept when it could not be reached (nullopt if none).
    void fetchBoard(const std::string& board, std::function<void(std::optional<BoardView>)> done);
    /// The last board kept, without asking.
    std::optional<BoardView> cachedBoard(const std::string& board) const;
    /// Downloads a verified session's recording; nullopt when it cannot be had.
    void fetchRecording(long session, std::function<void(std::optional<std::string>)> done);
    /// Asks the board to delete this player's entries and recordings, then forgets the id.
    void forget(std::function<void(bool)> done);
    /// Stops the uploads and deletes the queue (the switch turned off).
    void dropQueue();
    /// Off: nothing is reported, queued or uploaded until it is on again.
    void setEnabled(bool on);
    bool enabled() const;
    /// Runs the answers that came in (main thread, once a frame).
    void poll();
    /// At close: lets the uploader go on for at most `seconds` until the queue is empty; true
    /// when it is.
    bool drain(double seconds);
    /// The page is being hidden or closed: what waits is sent now (the browser finishes a small
    /// one after the page has gone; the rest waits in the storage for the next visit).
    void flush();

    std::string playerId() const;
    /// Recordings waiting in the queue.
    int queued() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

/// The board folder for a preference file: beside it, `<name>-board/`; empty for none.
std::string boardFolderFor(const std::string& prefsPath);

}  // namespace eng::board
