#pragma once
// The two ways of the board client behind BoardClient: worker threads with files (the desktop)
// and the page's fetch with its storage (board_client_page.cpp).
#include <string>

#include "engine/sdk/board/board_client.hpp"

namespace eng::board {

/// A level start told to the board, the same from either way of the client: sent once, its
/// answer not waited for.
inline HttpRequest reportRequest(int level, const std::string& bearer) {
    HttpRequest r;
    r.method = "POST";
    r.url = "/v1/reports";
    r.body = nlohmann::json{{"level", level}}.dump();
    r.contentType = "application/json";
    r.bearer = bearer;
    r.timeoutSeconds = 10;
    return r;
}

struct BoardClient::Impl {
    virtual ~Impl() = default;
    virtual void signIn() = 0;
    virtual void report(int level) = 0;
    virtual void queueSession(const std::string& session, std::string text) = 0;
    virtual void fetchBoard(const std::string& board,
                            std::function<void(std::optional<BoardView>)> done) = 0;
    virtual std::optional<BoardView> cachedBoard(const std::string& board) const = 0;
    virtual void fetchRecording(long session,
                                std::function<void(std::optional<std::string>)> done) = 0;
    virtual void forget(std::function<void(bool)> done) = 0;
    virtual void dropQueue() = 0;
    virtual void setEnabled(bool on) = 0;
    virtual bool enabled() const = 0;
    virtual void poll() = 0;
    virtual bool drain(double seconds) = 0;
    virtual void flush() = 0;
    virtual std::string playerId() const = 0;
    virtual int queued() const = 0;
};

std::unique_ptr<BoardClient::Impl> threadedBoardClient(BoardConfig config);
std::unique_ptr<BoardClient::Impl> pageBoardClient(BoardConfig config);

/// Today (UTC) as yyyy-mm-dd.
std::string boardToday();
/// "PLAYER.SECRET" as the board issues them: 16 and 64 hex digits.
bool validCredentials(const std::string& s);

}  // namespace eng::board
