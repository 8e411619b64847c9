#include <sqlite3.h>

#include <map>
#include <stdexcept>

#include "server/db.hpp"

namespace board {

namespace {

class SqliteDb : public Db {
public:
    explicit SqliteDb(const std::string& path) {
        // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use
        // one SqliteDb at the same time.
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            fail("cannot open the database " + path);
        // A lock held by another connection is waited for up to 10 seconds before the statement
        // fails as busy.
        sqlite3_busy_timeout(db_, 10000);
        run("PRAGMA journal_mode=WAL");
        run("PRAGMA synchronous=FULL");
        run("PRAGMA foreign_keys=ON");
    }
    ~SqliteDb() override {
        // sqlite3_close refuses to close a connection that still has unfinalized statements.
        for (auto& [sql, st] : cache_) sqlite3_finalize(st);
        sqlite3_close(db_);
    }

    std::vector<Row> run(const std::string& sql, const std::vector<Value>& params = {}) override {
        sqlite3_stmt* st = prepared(sql);
        sqlite3_reset(st);
        // Reset alone keeps the old bindings; once cleared, a placeholder without a parameter
        // reads as NULL, not as the last run's value.
        sqlite3_clear_bindings(st);
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite counts placeholders from 1, so params[0] goes to 1.
            int at = static_cast<int>(i + 1), rc = SQLITE_OK;
            if (auto* n = std::get_if<long long>(&params[i]))
                rc = sqlite3_bind_int64(st, at, *n);
            else if (auto* s = std::get_if<std::string>(&params[i]))
                rc = sqlite3_bind_text(st, at, s->data(), static_cast<int>(s->size()),
                                       SQLITE_TRANSIENT);
            else
                rc = sqlite3_bind_null(st, at);
            if (rc != SQLITE_OK) fail("bind");
        }
        std::vector<Row> rows;
        for (;;) {
            int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                // Copied before the reset, as later SQLite calls may overwrite the message.
                std::string why = sqlite3_errmsg(db_);
                sqlite3_reset(st);
                throw std::runtime_error("sqlite: " + why);
            }
            Row row;
            int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                    row.emplace_back();
                } else {
                    auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(st, c));
                    // The byte count keeps text with embedded zero bytes whole, and numbers arrive
                    // as text (42 as "42"). A zero-length value comes back as a null pointer,
                    // hence the "".
                    row.emplace_back(std::string(p ? p : "", sqlite3_column_bytes(st, c)));
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(st);
        return rows;
    }
    void begin() override { run("BEGIN IMMEDIATE"); }
    void commit() override { run("COMMIT"); }
    void rollback() override {
        // SQLite ends the transaction itself after some errors; a ROLLBACK with none open would
        // throw.
        if (!sqlite3_get_autocommit(db_)) run("ROLLBACK");
    }
    bool shared() const override { return false; }

private:
    sqlite3_stmt* prepared(const std::string& sql) {
        auto it = cache_.find(sql);
        if (it != cache_.end()) return it->second;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) !=
            SQLITE_OK)
            fail("prepare " + sql);
        cache_.emplace(sql, st);
        return st;
    }
    [[noreturn]] void fail(const std::string& what) {
        throw std::runtime_error("sqlite: " + what + ": " + sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> cache_;
};

}  // namespace

std::unique_ptr<Db> openSqlite(const std::string& path) {
    return std::make_unique<SqliteDb>(path);
}

std::unique_ptr<Db> openDb(const std::string& url) {
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return openPostgres(url);
    if (url.rfind("postgres:", 0) == 0) return openPostgres(url.substr(9));
    if (url.rfind("sqlite:", 0) == 0) return openSqlite(url.substr(7));
    return openSqlite(url);
}

}  // namespace board
