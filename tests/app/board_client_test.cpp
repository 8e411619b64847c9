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
    std::mutex m;
    std::vector<HttpRequest> seen;
    std::map<std::string, std::vector<HttpResponse>> answers;
    std::map<std::string, std::size_t> used;

    HttpResponse operator()(const HttpRequest& r) {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(r);
        std::string path = r.url.substr(r.url.find("/v1/"));
        auto& list = answers[r.method + " " + path.substr(0, path.find('?'))];
        if (list.empty()) return {};
        std::size_t i = std::min(used[path]++, list.size() - 1);
        return list[i];
    }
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
        dir = fs::path(testing::TempDir()) /
              ("board-client-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    BoardConfig config(ScriptedBoard& board) {
        BoardConfig c;
        c.url = "http://board.test";
        c.folder = dir.string();
        c.firstRetrySeconds = 0.02;
        c.lastRetrySeconds = 0.2;
        c.http = [&board](const HttpRequest& r) { return board(r); };
        return c;
    }
    static bool until(const std::function<bool()>& done) {
        for (int i = 0; i < 500; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    fs::path dir;
};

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
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    BoardClient again(config(board));
    again.signIn();
    EXPECT_EQ(again.playerId(), kId);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(board.count("POST", "/v1/players"), 1);
}

TEST_F(BoardClientTest, UploadsAreRetriedWithRetryAfterAndRefusedOnesDropped) {
    ScriptedBoard board;
    board.answers["POST /v1/players"] = {registered()};
    HttpResponse busy{429, "{}", 0};
    board.answers["POST /v1/sessions"] = {{500, ""}, busy, {0, ""}, {202, R"({"session":1})"}};
    BoardClient client(config(board));
    client.signIn();
    client.queueSession("s1", "paperdoor-record 1\nend 0 0000000000000000\n");
    EXPECT_TRUE(client.drain(5));
    EXPECT_EQ(board.count("POST", "/v1/sessions"), 4);
    {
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
    const std::size_t logged = eng::Log::instance().lines().size();
    client.queueSession("a", std::string(900, 'a'));
    client.queueSession("a", std::string(1000, 'A'));  // replaces the one before
    EXPECT_EQ(client.queued(), 1);
    client.queueSession("b", std::string(1000, 'b'));
    client.queueSession("c", std::string(1000, 'c'));
    client.queueSession("d", std::string(1000, 'd'));
    EXPECT_EQ(client.queued(), 3);
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(dir / "queue")) {
        std::ifstream in(e.path());
        kept.push_back(std::string(1, static_cast<char>(in.get())));
    }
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
    board.answers["POST /v1/reports"] = {{500, ""}};
    BoardClient client(config(board));
    client.report(3);  // not signed in yet: not kept for later
    client.signIn();
    ASSERT_TRUE(until([&] { return !client.playerId().empty(); }));
    client.report(4);
    ASSERT_TRUE(until([&] { return board.count("POST", "/v1/reports") == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(board.count("POST", "/v1/reports"), 1);
    std::lock_guard<std::mutex> lock(board.m);
    EXPECT_EQ(board.seen.back().body, R"({"level":4})");
}

TEST_F(BoardClientTest, AnUnreachableBoardShowsTheLastOneWithItsDay) {
    ScriptedBoard board;
    board.answers["GET /v1/boards/levels"] = {
        {200, R"({"board":"levels","total":1,"top":[{"rank":1,"value":7}],"you":null})"}, {0, ""}};
    std::optional<eng::board::BoardView> got;
    bool answered = false;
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
    EXPECT_EQ(got->fetched.size(), 10u);
    EXPECT_EQ(got->data["top"][0]["value"], 7);
}

}  // namespace
