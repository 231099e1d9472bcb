// What a journal shows of outside text: no control characters, a readable length.

#include "common/LogFile.h"

#include <gtest/gtest.h>

using vexa::readableEcho;

TEST(ReadableEcho, HidesControlCharactersAndCutsLongText)
{
    struct Case {
        QString text;
        qsizetype length;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("обычный текст"), 20, QStringLiteral("обычный текст")},
        {QStringLiteral("a\x1b[2Jb\x07" "c\x7f"), 20, QStringLiteral("a?[2Jb?c?")},
        {QStringLiteral("x") + QChar(0x9b) + QStringLiteral("31mЁё"), 20, QStringLiteral("x?31mЁё")},
        {QStringLiteral("две\r\nстроки\tи табуляция"), 40, QStringLiteral("две\r\nстроки\tи табуляция")},
        {QStringLiteral("abcdefghij"), 4, QStringLiteral("abcd... (обрезано, всего символов: 10)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readableEcho(c.text, c.length), c.shown) << c.text.toStdString();
}
