// What a journal shows of outside text: no control characters, a readable length.

#include "common/LogFile.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using vexa::journalBytes;
using vexa::journalText;
using vexa::readableEcho;

TEST(ReadableEcho, HidesControlCharactersAndCutsLongText)
{
    struct Case {
        QString text;
        qsizetype length;
        QString shown;
    };
    // ESC, BEL, DEL and the C1 code 0x9b each become ?, while CR, LF and tab stay; text over the
    // limit keeps its first length characters, here abcd of ten, then a note giving the full
    // count.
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

TEST(Journal, WindowsCyrillicWithCrLfAndReadBackAlsoFromOldUtf8)
{
    const QString text = QStringLiteral("Год: 2025, Территория: Район 1\n - Больница №2\r\nконец\r");
    // Journal bytes are windows-1251 with CR LF endings: a lone LF and a lone trailing CR each
    // become CR LF, and an existing CR LF stays as it is.
    const QByteArray bytes = journalBytes(text);
    EXPECT_EQ(bytes, QByteArray(QStringEncoder("windows-1251").encode(
                         QStringLiteral("Год: 2025, Территория: Район 1\r\n - Больница №2\r\nконец\r\n"))));
    // A character windows-1251 cannot hold is written as ?.
    EXPECT_EQ(journalBytes(QStringLiteral("漢 ok")), QByteArray("? ok"));

    struct Case {
        QByteArray bytes;
        QString text;
    };
    // Reading back turns every ending into LF, accepts UTF-8 bytes as well as windows-1251, and
    // gives a null string for no bytes.
    const Case cases[] = {
        {bytes, QStringLiteral("Год: 2025, Территория: Район 1\n - Больница №2\nконец\n")},
        {QStringLiteral("Список:\n - Район 2\n").toUtf8(), QStringLiteral("Список:\n - Район 2\n")},
        {QByteArray("plain\r\n"), QStringLiteral("plain\n")},
        {QByteArray(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(journalText(c.bytes), c.text) << c.bytes.toHex().constData();
}
