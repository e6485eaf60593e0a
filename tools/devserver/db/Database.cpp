/*
 * Wraps a SQLite connection and its prepared statements, turning error codes into DatabaseError.
 * Database::query finds or prepares the Statement for an SQL text, binds the values and collects
 * the rows; exec does the same and drops them. transaction() issues its BEGIN, COMMIT and
 * savepoints through exec, and migrate() runs each schema step inside it. Statements live in a map
 * beside the connection and must be finalized before it closes.
 */
#include "devserver/db/Database.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <utility>

namespace vesk::devserver {
namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what)
{
    // sqlite3_errmsg describes the latest call on the connection, so fail must be called before
    // anything else uses it.
    throw DatabaseError(what + ": " + sqlite3_errmsg(db));
}

} // namespace

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db)
{
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        fail(db_, "prepare");
    }
}

// The source is left with a null statement, which its destructor may finalize harmlessly;
// otherwise moving into the cache would finalize the handle twice.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr))
{
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(const std::vector<SqlValue>& values)
{
    // A cached statement still has the values of its last use. Binding needs a reset statement,
    // and clearing makes a parameter that is not supplied NULL instead of an old value.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const auto& v = values[i];
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(v)) {
            rc = sqlite3_bind_null(stmt_, index);
        } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
            rc = sqlite3_bind_int64(stmt_, index, *n);
        } else if (const auto* d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(stmt_, index, *d);
        } else if (const auto* s = std::get_if<std::string>(&v)) {
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's values need not
            // outlive the bind.
            rc = sqlite3_bind_text(stmt_, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        } else {
            const auto& b = std::get<std::vector<std::uint8_t>>(v);
            rc = sqlite3_bind_blob(stmt_, index, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            fail(db_, "bind");
        }
    }
    return *this;
}

std::vector<SqlRow> Statement::all()
{
    std::vector<SqlRow> rows;
    for (;;) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            // Reset before throwing so that the cached statement can be used again.
            sqlite3_reset(stmt_);
            fail(db_, "step");
        }
        SqlRow row;
        const int columns = sqlite3_column_count(stmt_);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt_, c)) {
            case SQLITE_INTEGER:
                row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, c)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(stmt_, c));
                break;
            case SQLITE_TEXT:
                // The length comes from sqlite3_column_bytes, so text with embedded zero bytes is
                // kept whole.
                row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c)),
                                             static_cast<std::size_t>(sqlite3_column_bytes(stmt_, c))));
                break;
            case SQLITE_BLOB: {
                const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, c));
                row.emplace_back(std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(stmt_, c)));
                break;
            }
            default:
                row.emplace_back(nullptr);
            }
        }
        rows.push_back(std::move(row));
    }
    // Ends the statement's read at once instead of leaving it open until the next use.
    sqlite3_reset(stmt_);
    return rows;
}

void Statement::run()
{
    all();
}

Database::Database(const std::string& path)
{
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // SQLite usually hands back a connection even when opening fails, and it has to be closed;
        // the message is copied first because it belongs to that connection.
        sqlite3_close(db_);
        throw DatabaseError("open " + path + ": " + message);
    }
    if (path != ":memory:") {
        // Player data: readable by the owner only (the journal files take the same mode).
        ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    }
    // Waits up to two seconds for another connection's lock before reporting busy.
    sqlite3_busy_timeout(db_, 2000);
    execScript("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
}

Database::~Database()
{
    // sqlite3_close refuses to close while prepared statements remain, and members are destroyed
    // only after this body, so the map is emptied here.
    statements_.clear();
    sqlite3_close(db_);
}

void Database::execScript(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown";
        sqlite3_free(error);
        throw DatabaseError("exec: " + message);
    }
}

int Database::schemaVersion()
{
    const auto rows = query("PRAGMA user_version");
    return rows.empty() ? 0 : static_cast<int>(std::get<std::int64_t>(rows.front().front()));
}

void Database::migrate(const std::vector<std::string>& migrations)
{
    execScript("PRAGMA foreign_keys=OFF");
    try {
        // user_version counts the migrations already applied: at 2 with five in the list, indexes
        // 2, 3 and 4 run and leave 3, 4 and 5. Only append to the list; reordering would skip or
        // repeat steps.
        for (int version = schemaVersion(); version < static_cast<int>(migrations.size()); ++version) {
            transaction([&] {
                execScript(migrations[static_cast<std::size_t>(version)]);
                if (!query("PRAGMA foreign_key_check").empty()) {
                    throw DatabaseError("migration " + std::to_string(version + 1) + " breaks a foreign key");
                }
                // Written in the same transaction as the change, so a failed step leaves both the
                // schema and its number as they were.
                execScript("PRAGMA user_version=" + std::to_string(version + 1));
            });
        }
    } catch (...) {
        execScript("PRAGMA foreign_keys=ON");
        throw;
    }
    execScript("PRAGMA foreign_keys=ON");
}

std::vector<SqlRow> Database::query(const std::string& sql, const std::vector<SqlValue>& values)
{
    // The key is the exact SQL text, so pass changing data as values; building it into the text
    // would add a statement for each variant.
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        found = statements_.emplace(sql, Statement(db_, sql)).first;
    }
    return found->second.bind(values).all();
}

void Database::exec(const std::string& sql, const std::vector<SqlValue>& values)
{
    query(sql, values);
}

std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(db_);
}

void Database::transaction(const std::function<void()>& fn)
{
    // Autocommit is off while a transaction is open, which tells a nested call from an outermost
    // one.
    const bool outermost = sqlite3_get_autocommit(db_) != 0;
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens before fn
    // has done any work. Deeper levels can share the savepoint name because SQLite uses the most
    // recent match.
    exec(outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT nested");
    try {
        fn();
        exec(outermost ? "COMMIT" : "RELEASE nested");
    } catch (...) {
        if (outermost) {
            exec("ROLLBACK");
        } else {
            // ROLLBACK TO undoes the changes but keeps the savepoint open, so it must also be
            // released. The exception then goes on to the outer level, which rolls back too unless
            // its fn catches it.
            exec("ROLLBACK TO nested");
            exec("RELEASE nested");
        }
        throw;
    }
}

} // namespace vesk::devserver
