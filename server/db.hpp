#pragma once
// The two databases behind one small interface: statements with `?` placeholders, always
// prepared (outside input only ever travels as a bound value), rows of text values.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace board {

using Value = std::variant<std::nullptr_t, long long, std::string>;
using Row = std::vector<std::optional<std::string>>;

class Db {
public:
    virtual ~Db() = default;
    /// Runs a statement; its rows, if it returns any.
    virtual std::vector<Row> run(const std::string& sql, const std::vector<Value>& params = {}) = 0;
    /// A write transaction: SQLite takes the write lock at once, PostgreSQL begins.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    /// PostgreSQL: rows can be locked (FOR UPDATE SKIP LOCKED) and several processes share it.
    virtual bool shared() const = 0;
};

/// SQLite at `path` in WAL mode with full sync: a commit is on disk when it returns.
std::unique_ptr<Db> openSqlite(const std::string& path);
/// PostgreSQL with a libpq connection string ("host=... dbname=...").
std::unique_ptr<Db> openPostgres(const std::string& conninfo);
/// "sqlite:PATH", a bare path, or "postgresql://..." / "postgres:CONNINFO".
std::unique_ptr<Db> openDb(const std::string& url);

}  // namespace board
