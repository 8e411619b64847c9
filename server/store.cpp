/*
 * Keeps a leaderboard's players, uploaded replays and ranked entries in a database, and turns the
 * verdict on each replay into entries and progress. Store's methods borrow a connection through a
 * Lease, which puts it back on the mutex-guarded idle list when the method ends. An upload starts
 * as a pending session; verifyNext claims the oldest, runs the caller's work on it and passes the
 * verdict to finish. From there countVerified walks the player's sessions in upload order,
 * applySession reads each account, and offer writes the scores that improve. On a new database
 * createSchema has to run before anything else.
 */
#include "server/store.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace board {

namespace {

// A NULL column reads as 0; text that does not begin with a number makes std::stol throw.
long num(const std::optional<std::string>& v) {
    return v ? std::stol(*v) : 0;
}
// NULL and an empty string come out the same, so a session without a verdict shows an empty
// reason, message and account.
std::string text(const std::optional<std::string>& v) {
    return v ? *v : std::string();
}
// Integers bound to statements go through here as long long, since long is a distinct type in C++
// even where both have the same width.
long long ll(long v) {
    return static_cast<long long>(v);
}

// The bucket numbers stored in score_buckets depend on this width: changing it makes the existing
// rows wrong until they are counted again.
constexpr long kBucket = 16;
// Rounds down for negative scores too, so every bucket spans 16 scores: 35 gives 2 (32 to 47), -1
// and -16 give -1, -17 gives -2. Plain division would put -15 to 15 together in bucket 0.
long bucketOf(long score) {
    return score >= 0 ? score / kBucket : -((-score + kBucket - 1) / kBucket);
}

// Adds `by` to the count of the score's bucket, creating the row on first use. It opens no
// transaction, so the caller's must cover both this and the entry it accounts for.
void bump(Db& db, const std::string& board, long score, long by) {
    db.run(
        "INSERT INTO score_buckets (board, bucket, n) VALUES (?, ?, ?) "
        "ON CONFLICT (board, bucket) DO UPDATE SET n = score_buckets.n + excluded.n",
        {board, ll(bucketOf(score)), ll(by)});
}

// Scores sort ascending: fewer frames is better; more levels is better, so kept negated.
bool negated(const std::string& board) {
    // 12 levels are stored as -12, which sorts ahead of -11. Callers of offer pass the score
    // already negated; board() turns the sign back for display.
    return board == "levels" || board == "cleared";
}

}  // namespace

bool validName(const std::string& name) {
    if (name.empty() || name.size() > 20) return false;
    bool glyph = false;
    for (char c : name) {
        // Bytes outside ASCII fail whether char is signed or not: they are either negative, so
        // below 0x20, or above 0x7e.
        if (c < 0x20 || c > 0x7e) return false;
        glyph = glyph || c != ' ';
    }
    return glyph;
}

std::string dayOf(long seconds) {
    std::time_t t = seconds;
    std::tm tm{};
    // gmtime_r fills the caller's own struct, so threads can format dates at the same time.
    gmtime_r(&t, &tm);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

// One borrowed connection, given back by the destructor. It holds a plain pointer to the store, so
// it must not outlive it.
struct Store::Lease {
    Store* store;
    std::unique_ptr<Db> db;
    Lease(Store* s, std::unique_ptr<Db> d) : store(s), db(std::move(d)) {}
    Lease(Lease&&) = default;
    ~Lease() {
        // A moved-from Lease has no connection left, so only the final owner gives it back.
        if (!db) return;
        try {
            db->rollback();  // a transaction an exception left open
        } catch (...) {
            return;  // a broken connection is dropped
        }
        // The lock covers only the list: the rollback above may wait on the database and should
        // not hold up other threads.
        std::lock_guard<std::mutex> lock(store->mutex_);
        store->idle_.push_back(std::move(db));
    }
    Db& operator*() { return *db; }
    Db* operator->() { return db.get(); }
};

Store::Store(std::function<std::unique_ptr<Db>()> open) : open_(std::move(open)) {}

Store::Lease Store::lease() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!idle_.empty()) {
            auto db = std::move(idle_.back());
            idle_.pop_back();
            return Lease(this, std::move(db));
        }
    }
    // A new connection is opened after the lock is released, so a slow connect does not block
    // threads that could take or return an idle one. The number of connections grows to the most
    // in use at once.
    return Lease(this, open_());
}

void Store::createSchema() {
    auto db = lease();
    const std::string serial =
        db->shared() ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    // The tables and indexes are made in one transaction, so a failure part way leaves none of
    // them half created. IF NOT EXISTS lets this run at each start, but it does not alter a table
    // that is already there.
    db->begin();
    db->run(
        "CREATE TABLE IF NOT EXISTS players (id TEXT PRIMARY KEY, secret TEXT NOT NULL, "
        "name TEXT NOT NULL, created BIGINT NOT NULL, reported INTEGER NOT NULL DEFAULT 0, "
        "last_reported INTEGER NOT NULL DEFAULT 0, reported_at BIGINT NOT NULL DEFAULT 0, "
        "reached INTEGER NOT NULL DEFAULT 0, chain_next INTEGER NOT NULL DEFAULT 0, "
        "chain_frames BIGINT NOT NULL DEFAULT 0, chain_sessions TEXT NOT NULL DEFAULT '')");
    // `counted` starts at -1 for a session not yet counted. It becomes 1 when times and progress
    // counted, 0 when only times did, and 2 when the session was refused or its account could not
    // be parsed.
    db->run("CREATE TABLE IF NOT EXISTS sessions (id " + serial +
            ", player TEXT NOT NULL REFERENCES players(id), uploaded BIGINT NOT NULL, "
            "frames BIGINT NOT NULL, recording TEXT NOT NULL, state TEXT NOT NULL, "
            "reason TEXT, message TEXT, account TEXT, counted INTEGER NOT NULL DEFAULT -1)");
    db->run("CREATE INDEX IF NOT EXISTS sessions_queue ON sessions (state, id)");
    db->run("CREATE INDEX IF NOT EXISTS sessions_player ON sessions (player, counted, id)");
    db->run(
        "CREATE TABLE IF NOT EXISTS entries (board TEXT NOT NULL, player TEXT NOT NULL, "
        "score BIGINT NOT NULL, at BIGINT NOT NULL, detail TEXT NOT NULL, "
        "PRIMARY KEY (board, player))");
    // The index has the same column order as the ranking, so the top of a board and the neighbours
    // of an entry can be read from it without sorting the board.
    db->run("CREATE INDEX IF NOT EXISTS entries_rank ON entries (board, score, at, player)");
    db->run("CREATE INDEX IF NOT EXISTS entries_player ON entries (player, board)");
    db->run("CREATE TABLE IF NOT EXISTS board_sizes (board TEXT PRIMARY KEY, n BIGINT NOT NULL)");
    // How many entries each span of kBucket scores holds: a rank is their sum below the entry's
    // span plus a count inside it, not a count of every entry ahead.
    db->run(
        "CREATE TABLE IF NOT EXISTS score_buckets (board TEXT NOT NULL, bucket BIGINT NOT NULL, "
        "n BIGINT NOT NULL, PRIMARY KEY (board, bucket))");
    db->commit();
}

void Store::requeueInterrupted() {
    auto db = lease();
    // This takes back every claim, including live ones, so it must run before any worker starts. A
    // shared database needs nothing here: its claim is a row lock, which goes away with the
    // connection that held it.
    if (!db->shared()) db->run("UPDATE sessions SET state = 'pending' WHERE state = 'verifying'");
}

void Store::createPlayer(const std::string& id, const std::string& secretHash, long now) {
    auto db = lease();
    db->run("INSERT INTO players (id, secret, name, created) VALUES (?, ?, ?, ?)",
            {id, secretHash, std::string("Player"), ll(now)});
}

std::optional<std::string> Store::secretHash(const std::string& id) {
    auto db = lease();
    auto rows = db->run("SELECT secret FROM players WHERE id = ?", {id});
    if (rows.empty()) return std::nullopt;
    return text(rows[0][0]);
}

std::optional<Player> Store::player(const std::string& id) {
    auto db = lease();
    auto rows =
        db->run("SELECT id, name, reached, reported, created FROM players WHERE id = ?", {id});
    if (rows.empty()) return std::nullopt;
    const Row& r = rows[0];
    return Player{text(r[0]), text(r[1]), static_cast<int>(num(r[2])), static_cast<int>(num(r[3])),
                  num(r[4])};
}

void Store::setName(const std::string& id, const std::string& name) {
    auto db = lease();
    db->run("UPDATE players SET name = ? WHERE id = ?", {name, id});
}

// Runs as one transaction, so a failure leaves the player as they were and the exception goes on
// to the caller.
void Store::forget(const std::string& id) {
    auto db = lease();
    db->begin();
    try {
        // Must come before the entries are deleted, since the subquery finds the boards to shrink
        // through them.
        db->run(
            "UPDATE board_sizes SET n = n - 1 WHERE board IN "
            "(SELECT board FROM entries WHERE player = ?)",
            {id});
        db->run("DELETE FROM entries WHERE player = ?", {id});
        // Sessions refer to players by a foreign key, so they go before the player's row.
        db->run("DELETE FROM sessions WHERE player = ?", {id});
        db->run("DELETE FROM players WHERE id = ?", {id});
        db->commit();
    } catch (...) {
        db->rollback();
        throw;
    }
}

void Store::report(const std::string& id, int level, long now) {
    auto db = lease();
    // `reported` keeps the highest level while `last_reported` follows the newest: after 12, a
    // report of 9 leaves 12 and 9. The level is bound three times, once for each placeholder that
    // needs it.
    db->run(
        "UPDATE players SET last_reported = ?, reported_at = ?, "
        "reported = CASE WHEN reported < ? THEN ? ELSE reported END WHERE id = ?",
        {ll(level), ll(now), ll(level), ll(level), id});
}

long Store::addSession(const std::string& player, const std::string& recording, long now) {
    auto db = lease();
    long frames = 0;
    // The length comes from the last end line: "\nend 5400 ..." gives 5400, as strtol stops at the
    // space after the number. Without such a line it stays 0.
    if (auto at = recording.rfind("\nend "); at != std::string::npos)
        frames = std::strtol(recording.c_str() + at + 5, nullptr, 10);
    auto rows = db->run(
        "INSERT INTO sessions (player, uploaded, frames, recording, state) "
        "VALUES (?, ?, ?, ?, 'pending') RETURNING id",
        {player, ll(now), ll(frames), recording});
    return num(rows.at(0)[0]);
}

std::optional<Session> Store::session(long id) {
    auto db = lease();
    auto rows = db->run(
        "SELECT id, player, state, reason, message, account, uploaded, frames, counted "
        "FROM sessions WHERE id = ?",
        {ll(id)});
    if (rows.empty()) return std::nullopt;
    const Row& r = rows[0];
    Session s;
    s.id = num(r[0]);
    s.player = text(r[1]);
    s.state = text(r[2]);
    // The claim is internal: callers see a session as pending until it has a verdict.
    if (s.state == "verifying") s.state = "pending";
    s.reason = text(r[3]);
    s.message = text(r[4]);
    s.account = text(r[5]);
    s.uploaded = num(r[6]);
    s.frames = num(r[7]);
    // A stored 2, for a session that gave nothing to count, is shown as -1, the same as one still
    // waiting.
    long counted = num(r[8]);
    s.progress = counted == 1 ? 1 : counted == 0 ? 0 : -1;
    return s;
}

std::optional<std::string> Store::recording(long id) {
    auto db = lease();
    auto rows = db->run("SELECT recording FROM sessions WHERE id = ?", {ll(id)});
    if (rows.empty()) return std::nullopt;
    return text(rows[0][0]);
}

long Store::pendingCount() {
    auto db = lease();
    // Counts claimed sessions as well, so the number drops only once a verdict is stored.
    auto rows = db->run("SELECT COUNT(*) FROM sessions WHERE state IN ('pending', 'verifying')");
    return num(rows.at(0)[0]);
}

bool Store::verifyNext(const std::function<Verdict(const Job&)>& work, long now) {
    (void)now;
    auto db = lease();
    Job job;
    db->begin();
    // With several workers on one database, FOR UPDATE locks the chosen row and SKIP LOCKED makes
    // the others take the next one instead of waiting for it.
    const char* pick =
        db->shared()
            ? "SELECT id, player, recording FROM sessions WHERE state = 'pending' ORDER BY id "
              "LIMIT 1 FOR UPDATE SKIP LOCKED"
            : "SELECT id, player, recording FROM sessions WHERE state = 'pending' ORDER BY id "
              "LIMIT 1";
    auto rows = db->run(pick);
    if (rows.empty()) {
        db->rollback();
        return false;
    }
    job.id = num(rows[0][0]);
    job.player = text(rows[0][1]);
    job.recording = text(rows[0][2]);
    // Committing here ends the transaction before the long `work` call, so the database is not
    // held during it. On a shared database the transaction stays open instead, because the row
    // lock is the claim.
    if (!db->shared()) {
        // SQLite: the claim is a state of its own, taken back after a restart.
        db->run("UPDATE sessions SET state = 'verifying' WHERE id = ?", {ll(job.id)});
        db->commit();
    }
    Verdict v = work(job);
    if (!db->shared()) {
        try {
            finish(*db, job, v);
        } catch (...) {
            // The verdict could not be kept: the session goes back to the queue.
            db->rollback();
            db->run("UPDATE sessions SET state = 'pending' WHERE id = ?", {ll(job.id)});
            throw;
        }
        return true;
    }
    // Still inside the transaction that claimed the row. If this or `work` throws, the Lease rolls
    // back and the session is pending again.
    finish(*db, job, v);
    return true;
}

void Store::finish(Db& db, const Job& job, const Verdict& v) {
    // A shared database is already in the transaction verifyNext began; SQLite's was committed
    // with the claim and needs a new one. Either way the verdict and what it changes are committed
    // together.
    if (!db.shared()) db.begin();
    if (v.verified)
        db.run("UPDATE sessions SET state = 'verified', account = ? WHERE id = ?",
               {v.account, ll(job.id)});
    else
        db.run("UPDATE sessions SET state = 'refused', reason = ?, message = ? WHERE id = ?",
               {v.reason, v.message, ll(job.id)});
    countVerified(db, job.player);
    db.commit();
}

// A player's sessions count in the order they were uploaded: progress depends on what the
// earlier ones reached. A session still queued stops the count; its verdict resumes it.
void Store::countVerified(Db& db, const std::string& player) {
    // Two workers may finish sessions of the same player at once. Locking the player's row makes
    // them take turns, so no session is counted twice.
    if (db.shared()) db.run("SELECT id FROM players WHERE id = ? FOR UPDATE", {player});
    for (;;) {
        auto rows = db.run(
            "SELECT id, state, uploaded, account FROM sessions WHERE player = ? AND counted = -1 "
            "ORDER BY id LIMIT 1",
            {player});
        if (rows.empty()) return;
        long id = num(rows[0][0]);
        std::string state = text(rows[0][1]);
        // With sessions 5, 6 and 7 queued, a verdict on 6 stops here at 5. When 5 gets its
        // verdict, that call counts 5 and then 6, and stops at 7.
        if (state != "verified" && state != "refused") return;
        auto account = state == "verified" ? Account::parse(text(rows[0][3])) : std::nullopt;
        // A session with nothing to count is still marked, or the loop would fetch the same row
        // again and never move on.
        if (!account) {
            db.run("UPDATE sessions SET counted = 2 WHERE id = ?", {ll(id)});
            continue;
        }
        applySession(db, player, id, num(rows[0][2]), *account);
    }
}

void Store::applySession(Db& db, const std::string& player, long session, long uploaded,
                         const Account& a) {
    auto rows =
        db.run("SELECT reached, chain_next, chain_frames, chain_sessions FROM players WHERE id = ?",
               {player});
    // The exception leaves the transaction uncommitted, so the verdict is undone with it.
    if (rows.empty()) throw std::runtime_error("a session of an unknown player");
    int reached = static_cast<int>(num(rows[0][0]));
    int chainNext = static_cast<int>(num(rows[0][1]));
    long chainFrames = num(rows[0][2]);
    std::string chainSessions = text(rows[0][3]);
    const std::string self = std::to_string(session);
    const std::string proof = nlohmann::json{{"session", session}}.dump();

    // Times: a clear is proven by the replay itself, whatever the session started from.
    std::map<int, long> best;
    // Keeps the shortest time for each level, so a level cleared twice in 900 and 840 is offered
    // once, as 840.
    for (const auto& i : a.items)
        if (i.kind == Account::Item::Clear && i.level < 30)
            if (auto it = best.find(i.level); it == best.end() || i.time < it->second)
                best[i.level] = i.time;
    for (const auto& [level, frames] : best)
        offer(db, "level/" + std::to_string(level), player, frames, uploaded, proof);
    if (!best.empty()) {
        // Counted after the offers above, so levels cleared for the first time in this session are
        // included.
        auto n = db.run("SELECT COUNT(*) FROM entries WHERE player = ? AND board LIKE 'level/%'",
                        {player});
        offer(db, "cleared", player, -num(n.at(0)[0]), uploaded, proof);
    }

    // Progress: only from a level this player has already been seen to reach (or level 1).
    int first = 0, highest = 0;
    for (const auto& i : a.items)
        if (i.kind == Account::Item::Start) {
            if (!first) first = i.level;
            highest = std::max(highest, i.level);
        }
    // With `reached` at 12, a session that starts at level 12 or lower counts for progress; one
    // that starts at 13 gives only its times and leaves the stored chain untouched.
    const bool progress = first != 0 && (first == 1 || first <= reached);
    if (progress) {
        if (highest > reached) {
            reached = highest;
            offer(db, "levels", player, -reached, uploaded, proof);
        }
        // The full-game chain: levels 1 to 29 cleared in order, no skip, across sessions that
        // each go on where the last one left off. A level a session leaves unfinished keeps
        // the frames spent on it.
        long open = -1;
        // Sessions are kept as "41,57" and in order, so comparing with the last id is enough to
        // add this one once. With no comma, rfind gives npos, and npos + 1 is 0, the whole string.
        auto addSelf = [&] {
            std::string last = chainSessions.substr(chainSessions.rfind(',') + 1);
            if (last != self) chainSessions += (chainSessions.empty() ? "" : ",") + self;
        };
        for (const auto& i : a.items) {
            switch (i.kind) {
                case Account::Item::Start:
                    // With chainNext at 7, a start at 7 goes on with the chain, a start at 1
                    // begins a new one, and any other start drops it. `open` turns from -1 once
                    // this session has joined the chain.
                    if (chainNext != 0 && i.level == chainNext) {
                        if (open < 0) open = i.frame;
                        addSelf();
                    } else if (i.level == 1) {
                        chainNext = 1, chainFrames = 0, chainSessions = self, open = i.frame;
                    } else {
                        chainNext = 0, chainFrames = 0, chainSessions.clear(), open = -1;
                    }
                    break;
                case Account::Item::Clear:
                    // A clear of some other level neither adds to the chain nor breaks it.
                    if (chainNext == 0 || i.level != chainNext) break;
                    chainFrames += i.time;
                    chainNext = i.level + 1;
                    open = i.frame;
                    // Level 29 was the last one. The total is offered with the list of sessions
                    // that proves it, then the chain is reset so the next run starts from nothing.
                    if (chainNext == 30) {
                        nlohmann::json list = nlohmann::json::array();
                        std::stringstream ss(chainSessions);
                        for (std::string s; std::getline(ss, s, ',');) list.push_back(std::stol(s));
                        offer(db, "full", player, chainFrames, uploaded,
                              nlohmann::json{{"sessions", list}}.dump());
                        chainNext = 0, chainFrames = 0, chainSessions.clear(), open = -1;
                    }
                    break;
                case Account::Item::Skip:
                    chainNext = 0, chainFrames = 0, chainSessions.clear(), open = -1;
                    break;
            }
        }
        // With 9000 in the chain and 600 spent on an unfinished level 12, 9600 is stored; a later
        // session that starts at 12 adds its own time to that.
        if (chainNext != 0 && open >= 0 && a.openLevel == chainNext) chainFrames += a.openTime;
        db.run(
            "UPDATE players SET reached = ?, chain_next = ?, chain_frames = ?, chain_sessions = ? "
            "WHERE id = ?",
            {ll(reached), ll(chainNext), ll(chainFrames), chainSessions, player});
    }
    // Marks the session as counted in the same transaction as its effects, which also lets the
    // loop in countVerified go on to the next one.
    db.run("UPDATE sessions SET counted = ? WHERE id = ?", {ll(progress ? 1 : 0), ll(session)});
}

void Store::offer(Db& db, const std::string& board, const std::string& player, long score, long at,
                  const std::string& detail) {
    // The old score is read first because it decides between insert and update, and because its
    // bucket has to be reduced afterwards.
    auto rows = db.run("SELECT score FROM entries WHERE board = ? AND player = ?", {board, player});
    if (rows.empty()) {
        db.run("INSERT INTO entries (board, player, score, at, detail) VALUES (?, ?, ?, ?, ?)",
               {board, player, ll(score), ll(at), detail});
        db.run(
            "INSERT INTO board_sizes (board, n) VALUES (?, 1) "
            "ON CONFLICT (board) DO UPDATE SET n = board_sizes.n + 1",
            {board});
        bump(db, board, score, 1);
    } else if (long old = num(rows[0][0]); score < old) {
        // Only a strictly lower score replaces the entry. An equal one keeps the earlier `at`, and
        // so its place ahead of later players with the same score.
        db.run("UPDATE entries SET score = ?, at = ?, detail = ? WHERE board = ? AND player = ?",
               {ll(score), ll(at), detail, board, player});
        // An improvement from 35 to 20 takes one from bucket 2 and adds one to bucket 1. The board
        // size does not change, as the player already had an entry.
        bump(db, board, old, -1);
        bump(db, board, score, 1);
    }
}

Entry Store::entryOf(const Row& r, long rank) {
    Entry e;
    // The columns are read by position, so their order must match the SELECT in board(). The value
    // stays as stored; board() changes the sign where needed.
    e.rank = rank;
    e.player = text(r[0]);
    e.name = text(r[1]);
    e.value = num(r[2]);
    e.at = num(r[3]);
    e.detail = text(r[4]);
    e.reported = static_cast<int>(num(r[5]));
    return e;
}

BoardAnswer Store::board(const std::string& board, int top, const std::string& player, int around) {
    auto db = lease();
    BoardAnswer out;
    const std::string columns =
        "SELECT e.player, p.name, e.score, e.at, e.detail, p.reported FROM entries e "
        "JOIN players p ON p.id = e.player WHERE e.board = ? ";
    auto size = db->run("SELECT n FROM board_sizes WHERE board = ?", {board});
    out.total = size.empty() ? 0 : num(size[0][0]);
    long rank = 0;
    for (const Row& r :
         db->run(columns + "ORDER BY e.score, e.at, e.player LIMIT ?", {board, ll(top)}))
        out.top.push_back(entryOf(r, ++rank));
    if (!player.empty()) {
        auto mine = db->run(columns + "AND e.player = ?", {board, player});
        // A player without an entry on this board gets neither `you` nor neighbours; the top list
        // is still filled.
        if (!mine.empty()) {
            Entry you = entryOf(mine[0], 0);
            const long bucket = bucketOf(you.value);
            auto below = db->run(
                "SELECT COALESCE(SUM(n), 0) FROM score_buckets WHERE board = ? AND bucket < ?",
                {board, ll(bucket)});
            // A score of 35 is in bucket 2: the query above sums the buckets below 2, and this one
            // counts entries from 32 up that rank ahead. Ties go to the earlier time, then to the
            // smaller player id.
            auto inside = db->run(
                "SELECT COUNT(*) FROM entries e WHERE e.board = ? AND e.score >= ? AND "
                "(e.score, e.at, e.player) < (?, ?, ?)",
                {board, ll(bucket * kBucket), ll(you.value), ll(you.at), you.player});
            you.rank = num(below.at(0)[0]) + num(inside.at(0)[0]) + 1;
            std::vector<Value> p{board, ll(you.value), ll(you.at), you.player, ll(around)};
            // Read in descending order so that LIMIT keeps the nearest entries ahead, then walked
            // backwards to put the best first.
            auto above = db->run(columns +
                                     "AND (e.score, e.at, e.player) < (?, ?, ?) "
                                     "ORDER BY e.score DESC, e.at DESC, e.player DESC LIMIT ?",
                                 p);
            // At rank 10 with three entries above, numbering starts at 7 and reaches 9 just before
            // the player. Near the top fewer rows come back and the start moves with them.
            long r = you.rank - static_cast<long>(above.size());
            for (auto it = above.rbegin(); it != above.rend(); ++it)
                out.around.push_back(entryOf(*it, r++));
            out.around.push_back(you);
            auto after = db->run(columns +
                                     "AND (e.score, e.at, e.player) > (?, ?, ?) "
                                     "ORDER BY e.score, e.at, e.player LIMIT ?",
                                 p);
            r = you.rank;
            for (const Row& row : after) out.around.push_back(entryOf(row, ++r));
            out.you = you;
        }
    }
    // Done last, because the queries above compare against the value as stored.
    if (negated(board)) {
        for (auto& e : out.top) e.value = -e.value;
        for (auto& e : out.around) e.value = -e.value;
        if (out.you) out.you->value = -out.you->value;
    }
    return out;
}

}  // namespace board
