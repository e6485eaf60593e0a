// A sign-up (10110, then 10000) through the devserver over loopback, from a bare synchronous
// WebSocket client on a fresh device, against the bare SQLite work of the same rows: prepared
// statements, one transaction per command, a database file of the same schema and journal. The
// connection and its handshake are outside the measured time. Target: at most 2.

#include "BenchSocket.hpp"
#include "devserver/DevServer.hpp"
#include "devserver/game/StarterPlayer.hpp"
#include "ui/RatioReporter.hpp"
#include "vesk/data/MessageCodec.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/rules/AccountRules.hpp"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

namespace {

using namespace vesk;

// A fresh database file for one benchmark, removed with its journal when it ends.
class TempDb {
public:
    // The process id in the directory name keeps two bench processes that run at once out of each
    // other's files.
    explicit TempDb(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() / ("vesk-signup-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / name).string();
        std::filesystem::remove(path_);
    }
    // Takes the whole directory, so the journal files beside the database go too. A second TempDb
    // alive in this process would lose its file with it.
    ~TempDb() { std::filesystem::remove_all(dir_); }
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::filesystem::path dir_;
    std::string path_;
};

// These values match the literals and texts that bareSqlite binds (platform 1, 29 February, the
// same two names), so both sides store a comparable player.
data::CmdPlayerRegister signUpRequest()
{
    data::CmdPlayerRegister request;
    request.name = "花子";
    request.nickname = "はなこ";
    request.birthmonth = 2;
    request.birthday = 29;
    request.platform = 1;
    return request;
}

void devserverSignUp(benchmark::State& state)
{
    // Declared before the server, and so destroyed after it: the files go only once the server
    // object is gone.
    TempDb db("devserver.db");
    devserver::DevServerOptions options;
    options.dbPath = db.path();
    options.keyHex = "0aff10";
    devserver::DevServer server(options);
    server.start();
    const auto signUp = signUpRequest();
    std::uint32_t device = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Counts up from 1, so no iteration meets a player that an earlier one signed up in this
        // file.
        const auto uiid = bench::benchDevice(++device);
        auto socket = std::make_unique<bench::BenchSocket>(server.port(), uiid, server.key());
        data::CmdGameStart start;
        start.uiid = data::uidText(uiid);
        start.platform = 1;
        state.ResumeTiming();
        // Each call blocks until its reply is read, so the second command starts only after the
        // sign-up is answered. A missing reply or one of another type casts to null and is caught
        // by the check below.
        const auto registered =
            std::dynamic_pointer_cast<data::CmdPlayerRegisterResp>(socket->call(1, signUp));
        const auto started = std::dynamic_pointer_cast<data::CmdGameStartResp>(socket->call(2, start));
        if (!registered || registered->status != 0 || !started || started->status != 0) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError("sign-up refused");
            break;
        }
        state.PauseTiming();
        // The socket is held by pointer so that it can be closed here, with the clock stopped. As
        // a plain local it would close at the end of the body, in measured time.
        socket.reset();
        state.ResumeTiming();
    }
}

// Owns one statement for many runs: bind, run(), bind again. It must be destroyed before its
// connection is closed.
class Prepared {
public:
    Prepared(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared() { sqlite3_finalize(stmt_); }
    sqlite3_stmt* operator*() const { return stmt_; }
    // Steps to the end and resets; answers the first column of the first row, or -1.
    std::int64_t run() const
    {
        std::int64_t first = -1;
        while (sqlite3_step(stmt_) == SQLITE_ROW) {
            // Keeps the first row's value while later rows are still stepped through: rows 7 and 9
            // answer 7. This relies on ids not being negative.
            if (first < 0) {
                first = sqlite3_column_int64(stmt_, 0);
            }
        }
        sqlite3_reset(stmt_);
        // A reset alone keeps the old bindings. Clearing them makes every parameter NULL, so
        // callers bind all of them before each run.
        sqlite3_clear_bindings(stmt_);
        return first;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

void bindText(const Prepared& p, int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because a literal passed in
    // becomes a temporary string that is gone before the statement runs. The length is in bytes,
    // not characters.
    sqlite3_bind_text(*p, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void bareSqlite(benchmark::State& state)
{
    TempDb file("bare.db");
    {
        // Building these two lays down the tables that the statements below are prepared against,
        // so this block comes first. Its end destroys both before the bare connection opens.
        devserver::Database schema(file.path());
        devserver::PlayerStore players(schema);
    }
    sqlite3* db = nullptr;
    sqlite3_open(file.path().c_str(), &db);
    // SQLite keeps the foreign_keys setting per connection, so it has to be set on this one.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
    {
        // The block finalises all the statements before sqlite3_close, which refuses to close a
        // connection that still has some.
        const Prepared begin(db, "BEGIN IMMEDIATE");
        const Prepared commit(db, "COMMIT");
        const Prepared find(db, "SELECT id, started FROM players WHERE uiid = ?");
        const Prepared insertPlayer(
            db, "INSERT INTO players(uiid, platform, name, nickname, given_name, rank, exp, jewels, golds, "
                "stamina, max_stamina, stamina_at_ms, friend_point, message, birth_month, birth_day, "
                "created_ms, started) VALUES(?, 1, ?, ?, ?, 1, 0, 50, 1000, 20, 20, 0, 0, '', 2, 29, 0, 0)");
        const Prepared insertCharacter(db,
                                       "INSERT INTO characters(player_id, character_id, name, level, exp, "
                                       "hp, atk, cost, color, costume_id) VALUES(?, ?, ?, 1, 0, 150, 30, "
                                       "4, 1, 0)");
        const Prepared markStarted(db, "UPDATE players SET started = 1 WHERE id = ?");
        const auto starter = devserver::starterPlayer("", 0);
        std::uint32_t device = 0;
        for (auto _ : state) {
            const auto uiid = data::uidText(bench::benchDevice(++device));
            // First transaction, the counterpart of 10110: look the device up, then insert the
            // player and the starter characters. The lookup finds nothing, as the uiid is new, but
            // its cost belongs to the comparison.
            begin.run();
            bindText(find, 1, uiid);
            benchmark::DoNotOptimize(find.run());
            bindText(insertPlayer, 1, uiid);
            bindText(insertPlayer, 2, "花子");
            bindText(insertPlayer, 3, "はなこ");
            bindText(insertPlayer, 4, "花子");
            insertPlayer.run();
            // Read before the character inserts, which would replace the connection's last rowid.
            const auto id = sqlite3_last_insert_rowid(db);
            for (const auto& c : starter.characters) {
                // Bound again for each character, since run() clears the bindings.
                sqlite3_bind_int64(*insertCharacter, 1, id);
                sqlite3_bind_int64(*insertCharacter, 2, c.characterId);
                bindText(insertCharacter, 3, c.name);
                insertCharacter.run();
            }
            commit.run();

            // Second transaction, the counterpart of 10000: the same lookup now answers the id
            // committed above, and that row is marked as started.
            begin.run();
            bindText(find, 1, uiid);
            const auto found = find.run();
            sqlite3_bind_int64(*markStarted, 1, found);
            markStarted.run();
            commit.run();
        }
    }
    sqlite3_close(db);
}

BENCHMARK(bareSqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(devserverSignUp)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The two strings must match the function names registered with BENCHMARK above.
    return vesk::bench::runWithRatio(argc, argv, "devserverSignUp", "bareSqlite", 2.0);
}
