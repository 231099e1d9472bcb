/*
 * Fills SPRDATE and KODIF in a fresh database, loads them into one LookupSets and checks nameOf
 * and find. Set names match whatever their case and surrounding blanks. An SPRDATE group is
 * reached through "sprDate" plus its name. A second load with full names switches institution
 * names to the KODIF.B1 text.
 */
#include "db/LookupSets.h"

#include "db/Database.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace vexa::db;

TEST(LookupSets, SetsAreFoundByNameWithoutRegardToCase)
{
    auto t = vexa::test::makeDatabase(false);
    Database& db = *t.db;
    db.execute(QStringLiteral("insert into sprdate (gr, a, b) values ('mes', '10', 'Октябрь')"));
    db.execute(QStringLiteral("insert into sprdate (gr, a, b) values ('mes', '9', 'Сентябрь')"));
    db.execute(QStringLiteral("insert into sprdate (gr, a, b) values ('3', '1', 'Три-один')"));
    db.execute(QStringLiteral("insert into sprdate (gr, a, b) values ('YesNo', '1', 'Да')"));
    db.execute(QStringLiteral("insert into kodif (a, c, b, b1, raion) values ('010001', '0001', 'ЦРБ', "
                              "'Центральная районная больница', '01')"));

    LookupSets sets;
    sets.load(db);
    struct Case {
        const char* set;
        const char* code;
        const char* name; // "" = unknown
    };
    // A bare "3" finds nothing while "sprDate3" finds group 3, and "period" resolves although the
    // test inserts no row for it.
    const Case cases[] = {
        {"yesno", "1", "Да"},          {"YESNO", "1", "Да"},       {"sprDate3", "1", "Три-один"},
        {"3", "1", ""},                {"lpu", "010001", "ЦРБ"},   {"period", "Iп", "I полугодие"},
        {"no_such_set", "1", ""},      {"personal", "1", ""},      {" Mes ", "9", "Сентябрь"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sets.nameOf(QString::fromUtf8(c.set), QString::fromUtf8(c.code)), QString::fromUtf8(c.name)) << c.set;
    // "mes" is ordered by the number of its code.
    const auto* mes = sets.find(QStringLiteral("mes"));
    ASSERT_TRUE(mes);
    ASSERT_EQ(mes->size(), 2u);
    // Numeric order puts "9" before "10"; plain text order would put "10" first.
    EXPECT_EQ((*mes)[0].code, QStringLiteral("9"));
    // Full institution names when asked.
    sets.load(db, /*fullNames=*/true);
    EXPECT_EQ(sets.nameOf(QStringLiteral("lpu"), QStringLiteral("010001")), QStringLiteral("Центральная районная больница"));
    EXPECT_TRUE(sets.find(QStringLiteral("rows")));
}
