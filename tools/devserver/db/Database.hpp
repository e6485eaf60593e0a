#pragma once
// The devserver's SQLite store: WAL journal, numbered schema migrations, prepared statements
// only, and one transaction per command.

#include "engine/app/Error.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vesk::devserver {

class DatabaseError : public engine::Error {
public:
    using engine::Error::Error;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, std::vector<std::uint8_t>>;
using SqlRow = std::vector<SqlValue>;

// One prepared statement; values bind by position (1-based in SQL, 0-based here).
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    Statement& bind(const std::vector<SqlValue>& values);
    // Runs the statement to completion and answers every row.
    std::vector<SqlRow> all();
    void run();

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
public:
    // ":memory:" for a throwaway store.
    explicit Database(const std::string& path);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    [[nodiscard]] int schemaVersion();
    // Each migration runs once, in order, inside its own transaction. Foreign keys are off while
    // it runs (so it may rebuild a table) and checked before it commits.
    void migrate(const std::vector<std::string>& migrations);

    // Each SQL text is prepared once and kept for the life of the database.
    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& values = {});
    void exec(const std::string& sql, const std::vector<SqlValue>& values = {});
    [[nodiscard]] std::int64_t lastInsertId() const;

    // Runs fn in one transaction: committed when it returns, rolled back when it throws. Inside
    // another transaction it is a savepoint of that one.
    void transaction(const std::function<void()>& fn);

private:
    void execScript(const std::string& sql);
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Statement> statements_;
};

} // namespace vesk::devserver
