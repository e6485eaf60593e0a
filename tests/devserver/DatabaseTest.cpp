/*
 * Checks migrations and nested transactions on in-memory SQLite databases, one for each test. A
 * migration list is applied in order and its length becomes the schema version. Foreign keys may
 * be broken while a migration runs but must hold at its end, and a failed step leaves both data
 * and version as they were.
 */
#include "devserver/db/Database.hpp"

#include <gtest/gtest.h>

namespace vesk::devserver {
namespace {

const std::string PARENTS_AND_CHILDREN =
    "CREATE TABLE parents(id INTEGER PRIMARY KEY, tag TEXT NOT NULL);"
    "CREATE TABLE children(parent INTEGER NOT NULL REFERENCES parents(id));"
    "INSERT INTO parents VALUES(1, 'a'); INSERT INTO children VALUES(1);";

TEST(DatabaseTest, AMigrationMayRebuildAReferencedTable)
{
    Database db(":memory:");
    // The second script drops a table that a child row still refers to, which works just because
    // enforcement is suspended until the renamed copy is in place.
    db.migrate({PARENTS_AND_CHILDREN,
                "CREATE TABLE parents_new(id INTEGER PRIMARY KEY, tag TEXT);"
                "INSERT INTO parents_new SELECT id, tag FROM parents; DROP TABLE parents;"
                "ALTER TABLE parents_new RENAME TO parents;"});
    EXPECT_EQ(db.schemaVersion(), 2);
    EXPECT_EQ(db.query("SELECT COUNT(*) FROM children JOIN parents ON parents.id = children.parent").front(),
              SqlRow{std::int64_t{1}});
    // The first schema declared tag NOT NULL, so accepting NULL shows that the rebuilt table is in
    // use.
    db.exec("INSERT INTO parents VALUES(2, NULL)");
    EXPECT_THROW(db.exec("INSERT INTO children VALUES(7)"), DatabaseError) << "foreign keys are on again";
}

TEST(DatabaseTest, AMigrationThatBreaksAForeignKeyIsRolledBack)
{
    Database db(":memory:");
    db.migrate({PARENTS_AND_CHILDREN});
    // The list repeats the first script, which must be skipped since its tables already exist. The
    // second one orphans the child row and has to fail.
    EXPECT_THROW(db.migrate({PARENTS_AND_CHILDREN, "DELETE FROM parents"}), DatabaseError);
    EXPECT_EQ(db.schemaVersion(), 1);
    EXPECT_EQ(db.query("SELECT tag FROM parents").front(), SqlRow{std::string("a")});
    EXPECT_THROW(db.exec("INSERT INTO children VALUES(7)"), DatabaseError);
}

TEST(DatabaseTest, ANestedTransactionIsASavepointOfTheOuterOne)
{
    Database db(":memory:");
    db.migrate({"CREATE TABLE t(v INTEGER)"});
    db.transaction([&] {
        db.exec("INSERT INTO t VALUES(1)");
        // The inner exception is caught inside the outer callback, so only row 2 is undone and the
        // outer transaction goes on to keep 1 and 3.
        EXPECT_THROW(db.transaction([&] {
            db.exec("INSERT INTO t VALUES(2)");
            throw DatabaseError("inner fails");
        }),
                     DatabaseError);
        db.transaction([&] { db.exec("INSERT INTO t VALUES(3)"); });
    });
    EXPECT_EQ(db.query("SELECT group_concat(v) FROM t").front(), SqlRow{std::string("1,3")});
    // A finished inner transaction is not final: when the outer one fails, row 4 goes too and the
    // count stays at 2.
    EXPECT_THROW(db.transaction([&] {
        db.transaction([&] { db.exec("INSERT INTO t VALUES(4)"); });
        throw DatabaseError("outer fails");
    }),
                 DatabaseError);
    EXPECT_EQ(db.query("SELECT COUNT(*) FROM t").front(), SqlRow{std::int64_t{2}});
}

} // namespace
} // namespace vesk::devserver
