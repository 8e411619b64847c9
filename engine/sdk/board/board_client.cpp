/*
 * Passes each call of the public board client on to an implementation chosen once, in the
 * constructor: one built on the page's way of sending, or one with worker threads. Beside that it
 * holds small helpers for the date, the form of the credentials and the board folder's name, which
 * need no client.
 */
#include "engine/sdk/board/board_client.hpp"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/sdk/board/board_client_impl.hpp"

namespace eng::board {

// Adding 719468 moves day 0 from 1970-01-01 to 0000-03-01. Years then start in March, so a leap
// day falls at the end of a year and does not disturb the months.
std::string boardToday() {
    // The civil date of the day count (the proleptic Gregorian calendar), without the C
    // library's calendar: in the page that is a large piece of script.
    long long z = static_cast<long long>(std::time(nullptr)) / 86400 + 719468;
    // An era is 400 years, or 146097 days. Division truncates toward zero, so negative days are
    // shifted first to round down.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. For 1970-01-01 doy is 306, so mp is 10, d is 1 and m is 1;
    // January and February belong to the next calendar year, hence the m <= 2 added below.
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(yoe + era * 400 + (m <= 2)),
                  static_cast<int>(m), static_cast<int>(d));
    return buf;
}

bool validCredentials(const std::string& s) {
    // The length, 81, is tested first, so s[16] exists.
    if (s.size() != 16 + 1 + 64 || s[16] != '.') return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (i != 16 && !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// Only the last extension is dropped: "saves/prefs.json" gives "saves/prefs-board". The folder is
// not created here.
std::string boardFolderFor(const std::string& prefsPath) {
    if (prefsPath.empty()) return {};
    std::filesystem::path p(prefsPath);
    p.replace_filename(p.stem().string() + "-board");
    return p.string();
}

// Trailing slashes are removed because request paths such as "/v1/reports" bring their own.
BoardClient::BoardClient(BoardConfig config) {
    while (!config.url.empty() && config.url.back() == '/') config.url.pop_back();
#ifdef __EMSCRIPTEN__
    impl_ = pageBoardClient(std::move(config));  // the page has no threads
#else
    // A config with `send` set takes the page's way on the desktop too.
    impl_ =
        config.send ? pageBoardClient(std::move(config)) : threadedBoardClient(std::move(config));
#endif
}

// Defined here because the public header only declares Impl, and unique_ptr needs the full type to
// delete it.
BoardClient::~BoardClient() = default;

void BoardClient::signIn() {
    impl_->signIn();
}
void BoardClient::report(int level) {
    impl_->report(level);
}
void BoardClient::queueSession(const std::string& session, std::string text) {
    impl_->queueSession(session, std::move(text));
}
void BoardClient::fetchBoard(const std::string& board,
                             std::function<void(std::optional<BoardView>)> done) {
    impl_->fetchBoard(board, std::move(done));
}
std::optional<BoardView> BoardClient::cachedBoard(const std::string& board) const {
    return impl_->cachedBoard(board);
}
void BoardClient::fetchRecording(long session,
                                 std::function<void(std::optional<std::string>)> done) {
    impl_->fetchRecording(session, std::move(done));
}
void BoardClient::forget(std::function<void(bool)> done) {
    impl_->forget(std::move(done));
}
void BoardClient::dropQueue() {
    impl_->dropQueue();
}
void BoardClient::setEnabled(bool on) {
    impl_->setEnabled(on);
}
bool BoardClient::enabled() const {
    return impl_->enabled();
}
void BoardClient::poll() {
    impl_->poll();
}
bool BoardClient::drain(double seconds) {
    return impl_->drain(seconds);
}
void BoardClient::flush() {
    impl_->flush();
}
std::string BoardClient::playerId() const {
    return impl_->playerId();
}
int BoardClient::queued() const {
    return impl_->queued();
}

}  // namespace eng::board
