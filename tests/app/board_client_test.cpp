// The board client against a scripted board: registration and the kept id, the upload queue
// (newest copy of a session kept, capped with the oldest dropped, retried with growing waits and
// Retry-After, refused uploads dropped), reports sent once, and the last board kept for when
// the board cannot be reached.
#include "engine/sdk/board/board_client.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/base/log.hpp"

namespace fs = std::filesystem;
using eng::board::BoardClient;
using eng::board::BoardConfig;
using eng::board::HttpRequest;
using eng::board::HttpResponse;

namespace {

const std::string kId = "0123456789abcdef", kSecret = std::string(64, 'a');

// A board that answers each path from a list of answers (the last one repeats), and notes the
// requests it was sent.
struct ScriptedBoard {
    // Guards the three members below, since the client's requests reach the board while a test is
    // waiting, counting or changing the script.
    std::mutex m;
    std::vector<HttpRequest> seen;
    // Keyed by method and path without the query, such as "POST /v1/sessions".
    std::map<std::string, std::vector<HttpResponse>> answers;
    // How many answers a path has used up. The key here is the path alone, with its query and
    // without the method.
    std::map<std::string, std::size_t> used;

    HttpResponse operator()(const HttpRequest& r) {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(r);
        // The URL has to contain /v1/: otherwise find gives npos and substr throws.
        std::string path = r.url.substr(r.url.find("/v1/"));
        auto& list = answers[r.method + " " + path.substr(0, path.find('?'))];
        // An unscripted path gets an empty response; going on would compute size() - 1 on an empty
        // list, which wraps around.
        if (list.empty()) return {};
        // With four answers the first four requests get indexes 0 to 3, and a fifth gets 3 again.
        std::size_t i = std::min(used[path]++, list.size() - 1);
        return list[i];
    }
    // Matches the path anywhere in the URL, so "/v1/sessions" also counts requests for paths below
    // it.
    int count(const std::string& method, const std::string& path) {
        std::lock_guard<std::mutex> lock(m);
        int n = 0;
        for (const auto& r : seen)
            if (r.method == method && r.url.find(path) != std::string::npos) ++n;
        return n;
    }
};

HttpResponse registered() {
    return {201, R"({"player":")" + kId + R"(","secret":")" + kSecret + R"(","name":"Player"})"};
}

class BoardClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs side by side from sharing a kept id or
        // queue.
        dir = fs::path(testing::TempDir()) /
              ("board-client-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The client's http callback holds the board by reference, so a test declares the board first
    // and it is destroyed last. The retry waits are fractions of a second to keep the tests quick.
    BoardConfig config(ScriptedBoard& board) {
        BoardConfig c;
        c.url = "http://board.test";
        c.folder = dir.string();
        c.firstRetrySeconds = 0.02;
        c.lastRetrySeconds = 0.2;
        c.http = [&board](const HttpRequest& r) { return board(r); };
        return c;
    }
    // Tries for about five seconds (500 times 10 ms), then looks once more after the last sleep.
    // It returns false instead of hanging when the condition does not come true.
    static bool until(const std::function<bool()>& done) {
        for (int i = 0; i < 500; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    fs::path dir;
};

// The first client is destroyed before the second is made, so the second can only know the id from
// the folder.
TEST_F(BoardClientTest, RegistersOnceAndKeepsTheIdForThePlayerAlone) {
    ScriptedBoard board;
    board.answers["POST /v1/players"] = {registered()};
    {
        BoardClient client(config(board));
        client.signIn();
        ASSERT_TRUE(until([&] { return client.playerId() == kId; }));
    }
    struct stat st {};
    ASSERT_EQ(::stat((dir / "player").c_str(), &st), 0);
    // The mask drops the file-type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    BoardClient again(config(board));
    again.signIn();
    // Checked without waiting: a kept id has to be there as soon as signIn() returns.
    EXPECT_EQ(again.playerId(), kId);
    // A request that should not happen cannot be waited for, so a wrong second registration gets
    // 50 ms to show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(board.count("POST", "/v1/players"), 1);
}

TEST_F(BoardClientTest, UploadsAreRetriedWithRetryAfterAndRefusedOnesDropped) {
    ScriptedBoard board;
    board.answers["POST /v1/players"] = {registered()};
    // The third value is the Retry-After in seconds; zero keeps this answer from slowing the test.
    HttpResponse busy{429, "{}", 0};
    // A server error, a busy board, no answer at all (status 0) and then success: three retries,
    // so four requests are expected.
    board.answers["POST /v1/sessions"] = {{500, ""}, busy, {0, ""}, {202, R"({"session":1})"}};
    BoardClient client(config(board));
    client.signIn();
    client.queueSession("s1", "paperdoor-record 1\nend 0 0000000000000000\n");
    EXPECT_TRUE(client.drain(5));
    EXPECT_EQ(board.count("POST", "/v1/sessions"), 4);
    {
        // The lock is confined to this block. Held across the next drain, it would block the
        // board's answer to the upload the test is waiting for.
        std::lock_guard<std::mutex> lock(board.m);
        for (const auto& r : board.seen)
            if (r.url.find("/v1/sessions") != std::string::npos) {
                EXPECT_EQ(r.bearer, kId + "." + kSecret);
                EXPECT_EQ(r.contentType, "text/plain");
            }
    }
    // Refused for what it is: dropped after one try.
    {
        std::lock_guard<std::mutex> lock(board.m);
        // The single 422 would repeat for each retry, so a client that kept trying would push the
        // total past the 5 expected below: four from before and this one.
        board.answers["POST /v1/sessions"] = {{422, R"({"error":"refused","reason":"diverged"})"}};
        board.used.clear();
    }
    client.queueSession("s2", "paperdoor-record 1\n");
    EXPECT_TRUE(client.drain(5));
    EXPECT_EQ(board.count("POST", "/v1/sessions"), 5);
}

TEST_F(BoardClientTest, TheQueueKeepsTheNewestCopyOfASessionAndDropsTheOldestPastItsCap) {
    ScriptedBoard board;  // never signed in: nothing leaves the queue
    BoardConfig c = config(board);
    c.queueCapBytes = 3000;
    BoardClient client(c);
    // The log is shared by the whole process, so only lines added from this index on belong to
    // this test.
    const std::size_t logged = eng::Log::instance().lines().size();
    // The two copies of "a" differ in case, so the first byte of a kept file tells which copy it
    // came from.
    client.queueSession("a", std::string(900, 'a'));
    client.queueSession("a", std::string(1000, 'A'));  // replaces the one before
    EXPECT_EQ(client.queued(), 1);
    client.queueSession("b", std::string(1000, 'b'));
    client.queueSession("c", std::string(1000, 'c'));
    client.queueSession("d", std::string(1000, 'd'));
    // "A", "b" and "c" make exactly 3000 bytes and fit. "d" brings the sum to 4000, so the oldest
    // goes and three remain.
    EXPECT_EQ(client.queued(), 3);
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(dir / "queue")) {
        std::ifstream in(e.path());
        kept.push_back(std::string(1, static_cast<char>(in.get())));
    }
    // A directory iterator gives files in no set order, so the names are sorted before comparing.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"b", "c", "d"}));
    bool said = false;
    const auto& lines = eng::Log::instance().lines();
    for (std::size_t i = logged; i < lines.size(); ++i)
        said = said || lines[i].text.find("dropped its oldest recording") != std::string::npos;
    EXPECT_TRUE(said);
    // Off: the queue goes and nothing more is kept.
    client.setEnabled(false);
    client.dropQueue();
    client.queueSession("e", "x");
    EXPECT_EQ(client.queued(), 0);
}

TEST_F(BoardClientTest, AReportIsSentOnceAndOnlyWhenSignedIn) {
    ScriptedBoard board;
    board.answers["POST /v1/players"] = {registered()};
    // A failing answer is what would tempt the client to retry; a success would prove nothing
    // about sending once.
    board.answers["POST /v1/reports"] = {{500, ""}};
    BoardClient client(config(board));
    client.report(3);  // not signed in yet: not kept for later
    client.signIn();
    ASSERT_TRUE(until([&] { return !client.playerId().empty(); }));
    client.report(4);
    ASSERT_TRUE(until([&] { return board.count("POST", "/v1/reports") == 1; }));
    // Five times the first retry wait of 0.02 s, so a retry would have arrived by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(board.count("POST", "/v1/reports"), 1);
    // Declared after the client, so it is released before the client's destructor runs.
    std::lock_guard<std::mutex> lock(board.m);
    // Together with the count of one, this shows that the report for level 3 was not sent late.
    EXPECT_EQ(board.seen.back().body, R"({"level":4})");
}

TEST_F(BoardClientTest, AnUnreachableBoardShowsTheLastOneWithItsDay) {
    ScriptedBoard board;
    // The first fetch succeeds and later ones get status 0, the sign of a board that cannot be
    // reached.
    board.answers["GET /v1/boards/levels"] = {
        {200, R"({"board":"levels","total":1,"top":[{"rank":1,"value":7}],"you":null})"}, {0, ""}};
    std::optional<eng::board::BoardView> got;
    bool answered = false;
    // The answer is delivered through poll(), so the wait has to poll on each turn. Clearing the
    // flag first keeps an earlier answer from ending the wait.
    auto ask = [&](BoardClient& client) {
        answered = false;
        client.fetchBoard("levels", [&](std::optional<eng::board::BoardView> v) {
            got = v;
            answered = true;
        });
        return until([&] {
            client.poll();
            return answered;
        });
    };
    {
        BoardClient client(config(board));
        ASSERT_TRUE(ask(client));
        ASSERT_TRUE(got);
        EXPECT_TRUE(got->fresh);
    }
    BoardClient later(config(board));  // a new run: the board is kept on disk
    ASSERT_TRUE(ask(later));
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->fresh);
    // Ten characters is the length of a day written as YYYY-MM-DD.
    EXPECT_EQ(got->fetched.size(), 10u);
    EXPECT_EQ(got->data["top"][0]["value"], 7);
}

}  // namespace

// ---- the page's way: exchanges answered later, the page's storage in place of the folder ----

// A board whose answers the test hands out one at a time, and a page's storage in memory.
struct PageBoard {
    // An exchange that stays open until answer() calls its done, which lets a test look at the
    // client while a request is on its way.
    struct Pending {
        HttpRequest request;
        BoardConfig::HttpDone done;
    };
    std::vector<Pending> pending;
    // The keys are the config's folder, a space and a name such as "player" or "queue".
    std::map<std::string, std::string> storage;
    bool storageFull = false;

    // The callbacks capture this, so the board must stay in place and outlive the clients made
    // from it.
    BoardConfig config() {
        BoardConfig c;
        c.url = "http://board.test";
        c.folder = "paperdoor.board http://board.test";
        c.firstRetrySeconds = 0.05;
        c.lastRetrySeconds = 0.4;
        c.send = [this](const HttpRequest& r, BoardConfig::HttpDone done) {
            pending.push_back({r, std::move(done)});
        };
        // A missing key reads as empty text and still counts as a successful read.
        c.read = [this](const std::string& k, std::string& text) {
            auto it = storage.find(k);
            text = it == storage.end() ? "" : it->second;
            return true;
        };
        c.write = [this](const std::string& k, const std::string& text) {
            // Writing empty text removes the key, and the comma expression then returns true. This
            // comes before the full check, so clearing works even when the storage is full.
            if (text.empty()) return storage.erase(k), true;
            if (storageFull) return false;
            storage[k] = text;
            return true;
        };
        return c;
    }
    // Answers the oldest exchange to `path` (method and path); false when none waits.
    bool answer(const std::string& what, HttpResponse a, HttpRequest* seen = nullptr) {
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            std::string path = it->request.url.substr(it->request.url.find("/v1/"));
            if (it->request.method + " " + path.substr(0, path.find('?')) != what) continue;
            // The exchange is moved out and erased before done runs, because done may send the
            // next request at once. That adds to pending, which can invalidate the iterator.
            Pending p = std::move(*it);
            pending.erase(it);
            if (seen) *seen = p.request;
            p.done(std::move(a));
            return true;
        }
        return false;
    }
    // Unlike answer(), this compares the path with its query included, so a request carrying a
    // query matches only when the query is given too.
    int waiting(const std::string& what) const {
        int n = 0;
        for (const auto& p : pending)
            n +=
                (p.request.method + " " + p.request.url.substr(p.request.url.find("/v1/"))) == what;
        return n;
    }
};

TEST(PageBoardClientTest, TheIdAndTheQueueOutliveAClosedTab) {
    PageBoard board;
    {
        BoardClient tab(board.config());
        tab.signIn();
        tab.queueSession("s1", "paperdoor-record 1\nend 1 0000000000000000\n");
        HttpRequest seen;
        // Answering runs the client's callback inside this call, so the id is expected on the next
        // line without a poll.
        ASSERT_TRUE(board.answer("POST /v1/players", registered()));
        EXPECT_EQ(tab.playerId(), kId);
        // The upload goes as soon as the player is known; the tab closes before it is answered.
        ASSERT_TRUE(board.answer("POST /v1/sessions", {0, ""}, &seen));
        EXPECT_EQ(seen.bearer, kId + "." + kSecret);
        EXPECT_EQ(seen.contentType, "text/plain");
        // An upload that got no answer stays queued, ready for the next visit.
        EXPECT_EQ(tab.queued(), 1);
    }
    EXPECT_EQ(board.storage.at("paperdoor.board http://board.test player"), kId + "." + kSecret);
    board.pending.clear();  // the closed tab's exchanges are gone with it
    BoardClient next(board.config());
    next.signIn();
    EXPECT_EQ(next.playerId(), kId);
    EXPECT_EQ(board.waiting("POST /v1/players"), 0);
    EXPECT_EQ(next.queued(), 1);
    next.poll();
    HttpRequest seen;
    ASSERT_TRUE(board.answer("POST /v1/sessions", {202, R"({"session":1})"}, &seen));
    EXPECT_EQ(seen.body, "paperdoor-record 1\nend 1 0000000000000000\n");
    EXPECT_EQ(next.queued(), 0);
    // An emptied queue leaves no key behind, not merely an empty list.
    EXPECT_EQ(board.storage.count("paperdoor.board http://board.test queue"), 0u);
}

TEST(PageBoardClientTest, FailedUploadsWaitLongerEachTimeAndRetryAfterIsHeeded) {
    PageBoard board;
    // Stands for an earlier registration, so the session upload can go first without a request for
    // a player.
    board.storage["paperdoor.board http://board.test player"] = kId + "." + kSecret;
    BoardClient client(board.config());
    client.signIn();
    client.queueSession("s1", "paperdoor-record 1\n");
    using clock = std::chrono::steady_clock;
    // Polls once a frame until the upload goes out again; how long that took.
    auto nextTry = [&] {
        // Timing starts right after the failed answer. The five-second limit ends the loop when no
        // retry comes, and the next ASSERT on answer() then fails instead of the test hanging.
        auto from = clock::now();
        while (board.waiting("POST /v1/sessions") == 0 &&
               clock::now() - from < std::chrono::seconds(5)) {
            client.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::chrono::duration<double>(clock::now() - from).count();
    };
    ASSERT_TRUE(board.answer("POST /v1/sessions", {500, ""}));
    double first = nextTry();
    ASSERT_TRUE(board.answer("POST /v1/sessions", {0, ""}));
    double second = nextTry();
    // Only lower bounds are checked, since a slow machine can lengthen a wait but not shorten it.
    EXPECT_GE(first, 0.05);
    EXPECT_GE(second, 0.1);  // doubled
    ASSERT_TRUE(board.answer("POST /v1/sessions", {429, "{}", 1}));
    // The next doubled wait would be 0.2 s, so a full second can only come from the Retry-After of
    // 1.
    EXPECT_GE(nextTry(), 1.0);
    // Hidden meanwhile: what waits goes at once, for the browser to finish.
    ASSERT_TRUE(board.answer("POST /v1/sessions", {500, ""}));
    // No poll follows, so the request has to leave inside flush() although its retry wait has
    // hardly begun. A keepalive request may outlive the page.
    client.flush();
    ASSERT_EQ(board.waiting("POST /v1/sessions"), 1);
    EXPECT_TRUE(board.pending.back().request.keepalive);
    // Refused for what it is: dropped after one try; the next one goes.
    client.queueSession("s2", "paperdoor-record 1\nend 0 0\n");
    ASSERT_TRUE(board.answer("POST /v1/sessions", {422, R"({"error":"refused"})"}));
    EXPECT_EQ(client.queued(), 1);
    ASSERT_TRUE(board.answer("POST /v1/sessions", {202, "{}"}));
    EXPECT_EQ(client.queued(), 0);
    // An unknown player (the board was reset) registers anew.
    client.queueSession("s3", "x");
    ASSERT_TRUE(board.answer("POST /v1/sessions", {401, "{}"}));
    // The 401 alone has to set off the new registration, and the rejected id must be gone from
    // storage as well.
    EXPECT_EQ(board.waiting("POST /v1/players"), 1);
    EXPECT_EQ(board.storage.count("paperdoor.board http://board.test player"), 0u);
}

TEST(PageBoardClientTest, TheQueueIsCappedAndAFullStorageKeepsItForThisVisit) {
    PageBoard board;  // never signed in: nothing leaves the queue
    BoardConfig c = board.config();
    c.queueCapBytes = 3000;
    BoardClient client(c);
    const std::size_t logged = eng::Log::instance().lines().size();
    client.queueSession("a", std::string(900, 'a'));
    client.queueSession("a", std::string(1000, 'A'));  // replaces the one before
    EXPECT_EQ(client.queued(), 1);
    for (const char* s : {"b", "c", "d"}) client.queueSession(s, std::string(1000, s[0]));
    EXPECT_EQ(client.queued(), 3);
    // The page keeps the whole queue as one JSON array, oldest first, with each session's name
    // under "s".
    nlohmann::json kept =
        nlohmann::json::parse(board.storage.at("paperdoor.board http://board.test queue"));
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0]["s"], "b");
    EXPECT_EQ(kept[2]["s"], "d");
    board.storageFull = true;
    client.queueSession("e", "y");
    client.queueSession("f", "z");
    // "e" makes 3001 bytes, one over the cap, so "b" goes. "f" then fits beside "c", "d" and "e"
    // at 2002 bytes, which leaves four.
    EXPECT_EQ(client.queued(), 4);  // kept in memory for as long as the page is open
    int dropped = 0, full = 0;
    const auto& lines = eng::Log::instance().lines();
    for (std::size_t i = logged; i < lines.size(); ++i) {
        dropped += lines[i].text.find("dropped its oldest recording") != std::string::npos;
        // Both "e" and "f" meet the full storage, yet the message is expected a single time.
        full += lines[i].text.find("cannot keep a recording in the page") != std::string::npos;
    }
    EXPECT_EQ(dropped, 2);  // "A" for "d", then "b" for "e"
    EXPECT_EQ(full, 1);     // said once
    // Off: the queue goes and nothing more is kept.
    board.storageFull = false;
    client.setEnabled(false);
    client.dropQueue();
    client.queueSession("g", "x");
    EXPECT_EQ(client.queued(), 0);
    EXPECT_EQ(board.storage.count("paperdoor.board http://board.test queue"), 0u);
}

TEST(PageBoardClientTest, ForgetMeAndTheBoardScreenAnswersArriveInPoll) {
    PageBoard board;
    board.storage["paperdoor.board http://board.test player"] = kId + "." + kSecret;
    // signIn() is not called in this test; the player in the URL and the bearer further down have
    // to come from the stored id.
    BoardClient client(board.config());
    std::optional<eng::board::BoardView> got;
    // A count, not a flag, so that an answer delivered twice would show.
    int answered = 0;
    client.fetchBoard("level/2", [&](std::optional<eng::board::BoardView> v) {
        got = v;
        ++answered;
    });
    HttpRequest seen;
    ASSERT_TRUE(board.answer("GET /v1/boards/level/2",
                             {200, R"({"board":"level/2","top":[{"rank":1,"value":90}]})"}, &seen));
    EXPECT_NE(seen.url.find("player=" + kId), std::string::npos);
    EXPECT_EQ(answered, 0);  // not before the frame's poll
    client.poll();
    ASSERT_EQ(answered, 1);
    ASSERT_TRUE(got && got->fresh);
    // Unreachable: the one kept, with its day.
    client.fetchBoard("level/2", [&](std::optional<eng::board::BoardView> v) { got = v; });
    ASSERT_TRUE(board.answer("GET /v1/boards/level/2", {0, ""}));
    client.poll();
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->fresh);
    EXPECT_EQ(got->data["top"][0]["value"], 90);
    bool forgotten = false;
    client.forget([&](bool ok) { forgotten = ok; });
    ASSERT_TRUE(board.answer("DELETE /v1/players/me", {200, "{}"}, &seen));
    EXPECT_EQ(seen.bearer, kId + "." + kSecret);
    client.poll();
    EXPECT_TRUE(forgotten);
    EXPECT_EQ(client.playerId(), "");
    // Forgetting clears the kept board too, not only the player's id.
    EXPECT_TRUE(board.storage.empty());
    // An answer for a client gone is dropped.
    auto gone = std::make_unique<BoardClient>(board.config());
    gone->fetchRecording(3, [](std::optional<std::string>) { FAIL(); });
    gone.reset();
    EXPECT_TRUE(board.answer("GET /v1/sessions/3/recording", {200, "x"}));
}
