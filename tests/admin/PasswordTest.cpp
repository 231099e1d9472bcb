#include "admin/Password.h"

#include <gtest/gtest.h>

using namespace vexa::admin;

TEST(Password, HashVerifiesOnlyTheSamePassword)
{
    const QString hash = hashPassword(QStringLiteral("Пароль-1"));
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_LE(hash.size(), 128); // UST3.B
    EXPECT_FALSE(hash.contains(QStringLiteral("Пароль")));
    EXPECT_TRUE(verifyPassword(QStringLiteral("Пароль-1"), hash));
    EXPECT_FALSE(verifyPassword(QStringLiteral("пароль-1"), hash));
    EXPECT_FALSE(verifyPassword(QStringLiteral("Пароль-1 "), hash));
    EXPECT_FALSE(verifyPassword(QString(), hash));
    // A fresh salt each time: equal passwords do not give equal stored values.
    EXPECT_NE(hashPassword(QStringLiteral("Пароль-1")), hash);
}

TEST(Password, StoredValuesThatAreNoHashMatchNothing)
{
    // An empty password column, or the reversible form another installation wrote.
    for (const QString& stored : {QString(), QStringLiteral("secret"), QStringLiteral("$argon2id$broken")})
        EXPECT_FALSE(verifyPassword(stored, stored)) << stored.toStdString();
}

TEST(Password, LengthCountsTypedCharacters)
{
    EXPECT_EQ(typedLength(QStringLiteral("Пароль1234")), 10);
    EXPECT_EQ(typedLength(QString::fromUcs4(U"ab\U0001F600")), 3);
}
