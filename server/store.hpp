#pragma once
// What the board keeps and how a verified session changes it. One implementation over either
// database (server/db.hpp); every statement is prepared, every value bound.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/db.hpp"

namespace board {

/// What a replay produced (the game's `--account` lines).
struct Account {
    struct Item {
        enum Kind { Start, Clear, Skip } kind;
        int level;
        long frames;  // Clear: as the run timer counted them
        long frame;
        long time = 0;  // Clear: the frames by their length, in 60ths of a second (ranked by)
    };
    std::vector<Item> items;
    long frames = 0;
    int openLevel = 0;  // the level being timed at the end, and its time so far (60ths)
    long openTime = 0;
    static std::optional<Account> parse(const std::string& text);
};

struct Player {
    std::string id, name;
    int reached = 0, reported = 0;
    long created = 0;
};

struct Session {
    long id = 0;
    std::string player, state, reason, message, account;
    long uploaded = 0, frames = 0;
    int progress = -1;  // -1: not yet counted; 0: times only; 1: progress too
};

struct Job {
    long id = 0;
    std::string player, recording;
};

struct Verdict {
    bool verified = false;
    std::string reason, message;  // refused
    std::string account;          // verified: the account's text
};

struct Entry {
    long rank = 0;
    std::string player, name;
    long value = 0, at = 0;
    std::string detail;  // JSON: the session(s) the entry was proven by
    int reported = 0;    // the levels board: the highest level reported
};

struct BoardAnswer {
    long total = 0;
    std::vector<Entry> top, around;
    std::optional<Entry> you;
};

class Store {
public:
    /// `open` makes one connection; the store keeps a few, one per thread using it at a time.
    explicit Store(std::function<std::unique_ptr<Db>()> open);

    void createSchema();
    /// SQLite after a restart: jobs cut off mid-verification go back to the queue.
    void requeueInterrupted();

    void createPlayer(const std::string& id, const std::string& secretHash, long now);
    std::optional<std::string> secretHash(const std::string& id);
    std::optional<Player> player(const std::string& id);
    void setName(const std::string& id, const std::string& name);
    void report(const std::string& id, int level, long now);
    /// Deletes the player, every entry and every session (recordings too) of theirs.
    void forget(const std::string& id);

    /// Keeps an upload (committed when it returns) and queues it; its id.
    long addSession(const std::string& player, const std::string& recording, long now);
    std::optional<Session> session(long id);
    std::optional<std::string> recording(long id);

    /// The oldest queued session, claimed for `work` (run while the claim holds: on PostgreSQL a
    /// row lock that ends with the connection), then its verdict stored and every verified
    /// session of the player counted in upload order. False when the queue is empty.
    bool verifyNext(const std::function<Verdict(const Job&)>& work, long now);
    long pendingCount();

    /// `board`: "levels", "cleared", "full" or "level/L". Top `top`, and `player`'s entry with
    /// `around` neighbours on each side.
    BoardAnswer board(const std::string& board, int top, const std::string& player, int around);

private:
    struct Lease;
    Lease lease();
    void finish(Db& db, const Job& job, const Verdict& verdict);
    void countVerified(Db& db, const std::string& player);
    void applySession(Db& db, const std::string& player, long session, long uploaded,
                      const Account& account);
    void offer(Db& db, const std::string& board, const std::string& player, long score, long at,
               const std::string& detail);
    Entry entryOf(const Row& r, long rank);

    std::function<std::unique_ptr<Db>()> open_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Db>> idle_;
};

/// A display name as the game can draw it: 1 to 20 printable ASCII characters, not only spaces.
bool validName(const std::string& name);
/// "2027-01-02" for a time in seconds since 1970 (UTC).
std::string dayOf(long seconds);

}  // namespace board
