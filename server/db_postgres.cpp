/*
 * Implements the Db interface over one libpqxx connection. Each distinct statement text is
 * prepared once under a generated name, which later runs look up again. A run outside begin() gets
 * a transaction of its own, committed before its rows are returned; after begin(), runs share the
 * open transaction until commit() or rollback() ends it.
 */
#include <map>
#include <pqxx/pqxx>

#include "server/db.hpp"

namespace board {

namespace {

// `?` placeholders become $1, $2, ... (no statement of ours has a `?` inside a literal).
std::string numbered(const std::string& sql) {
    std::string out;
    int n = 0;
    for (char c : sql) {
        if (c == '?') {
            out += '$';
            // Numbered in order of appearance, to match params: "a = ? AND b = ?" becomes "a = $1
            // AND b = $2".
            out += std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

class PostgresDb : public Db {
public:
    explicit PostgresDb(const std::string& conninfo) : conn_(conninfo) {}

    std::vector<Row> run(const std::string& sql, const std::vector<Value>& params = {}) override {
        auto it = names_.find(sql);
        if (it == names_.end()) {
            // Names are s0, s1 and so on, from the map's size; entries are never removed, so no
            // name comes up twice.
            std::string name = std::to_string(names_.size());
            name.insert(name.begin(), 's');
            conn_.prepare(name, numbered(sql));
            it = names_.emplace(sql, name).first;
        }
        bool own = !work_;
        if (own) work_ = std::make_unique<pqxx::work>(conn_);
        pqxx::result r;
        try {
            auto inv = work_->prepared(it->second);
            for (const Value& v : params) {
                if (auto* n = std::get_if<long long>(&v))
                    inv(*n);
                else if (auto* s = std::get_if<std::string>(&v))
                    inv(*s);
                else
                    inv();
            }
            r = inv.exec();
            if (own) {
                work_->commit();
                work_.reset();
            }
        } catch (...) {
            // Only a transaction opened by this call is dropped here; one from begin() stays open
            // for the caller to roll back.
            if (own) work_.reset();
            throw;
        }
        std::vector<Row> rows;
        for (const auto& row : r) {
            Row out;
            for (const auto& field : row) {
                if (field.is_null())
                    out.emplace_back();
                else
                    out.emplace_back(field.c_str());
            }
            rows.push_back(std::move(out));
        }
        return rows;
    }
    void begin() override { work_ = std::make_unique<pqxx::work>(conn_); }
    void commit() override {
        if (work_) work_->commit();
        work_.reset();
    }
    void rollback() override {
        if (work_) work_->abort();
        work_.reset();
    }
    bool shared() const override { return true; }

private:
    pqxx::connection conn_;
    std::unique_ptr<pqxx::work> work_;
    std::map<std::string, std::string> names_;
};

}  // namespace

std::unique_ptr<Db> openPostgres(const std::string& conninfo) {
    return std::make_unique<PostgresDb>(conninfo);
}

}  // namespace board
