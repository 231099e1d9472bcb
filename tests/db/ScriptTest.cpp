/*
 * Checks splitScript on small scripts. Semicolons inside quoted strings, double-quoted names and
 * comments do not split, and comments are dropped. SET TERM changes the terminator for a procedure
 * body and is not returned itself. A last statement needs no terminator, and empty statements
 * vanish.
 */
#include "db/ScriptRunner.h"

#include <gtest/gtest.h>

using vexa::db::splitScript;

TEST(ScriptSplit, StatementsTerminatorsStringsAndComments)
{
    struct Case {
        const char* script;
        QStringList expected;
    };
    const Case cases[] = {
        {"create table a (x int);\ninsert into a values (1);", {"create table a (x int)", "insert into a values (1)"}},
        {"insert into t values ('a;b', 'it''s');", {"insert into t values ('a;b', 'it''s')"}},
        {"-- a comment; with semicolon\nselect 1 from rdb$database;", {"select 1 from rdb$database"}},
        {"/* block; comment */ select 2 from rdb$database;", {"select 2 from rdb$database"}},
        {"select \"ROW;\" from t;", {"select \"ROW;\" from t"}},
        {"SET TERM ^ ;\ncreate procedure p as begin x = 1; y = 2; end^\nSET TERM ; ^\nselect 3 from rdb$database;",
         {"create procedure p as begin x = 1; y = 2; end", "select 3 from rdb$database"}},
        {"select 4 from rdb$database", {"select 4 from rdb$database"}},
        {"  ;\n;  ", {}},
    };
    // Each result is compared as a whole list, so both order and count matter.
    for (const auto& c : cases)
        EXPECT_EQ(splitScript(QString::fromUtf8(c.script)), c.expected) << c.script;
}
