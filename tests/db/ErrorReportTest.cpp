/*
 * Checks how errors turn into what the user sees and what is written to the error log. describe
 * turns an exception_ptr and a connected flag into an ErrorReport with a caption, a text, a
 * terminate flag and log text. reportError shows that report through the prompter, appends
 * database errors to ErrorLog.txt in the given folder, and returns true here only for the lost
 * connection. appendErrorLog writes one windows-1251 entry with a timestamp and CR LF ending, and
 * trims the file to a size limit.
 */
#include "common/Clock.h"
#include "common/ScriptedPrompter.h"
#include "db/ErrorReport.h"
#include "db/KeyLock.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;
using db::DbError;

TEST(ErrorReport, WhatTheHandlerShows)
{
    // Prefix expected before the server's message when a lost connection is reported while
    // connected; those cases also expect terminate.
    const QString lost = QStringLiteral("Отсутствует соединение с сервером! Все несохраненные данные будут потеряны.\r\n\r\n"
                                        "Исходное сообщение об ошибке: ");
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool connected;
        QString caption;
        QString text; // the whole text, or "~part" for a part of it
        bool terminate;
        bool logged;
    };
    // A lost connection ends the run only when connected is true; with false, the error gets the
    // database caption and an ordinary text. A lock conflict shows only ConcurrentChangeText,
    // while other database errors combine an explanation, the number and the server message.
    // Exceptions other than DbError are not logged.
    const Case cases[] = {
        {"lost connection while connected ends the run",
         std::make_exception_ptr(DbError(335544741, "connection lost to database")), true, "Ошибка",
         lost + "connection lost to database", true, true},
        {"network read error counts as lost", std::make_exception_ptr(DbError(335544726, "Error reading data")), true,
         "Ошибка", lost + "Error reading data", true, true},
        {"lost connection before connecting is an ordinary error",
         std::make_exception_ptr(DbError(335544721, "Unable to complete network request to host \"h\"")), false,
         DbErrorCaption, "~Unable to complete network request", false, true},
        {"known number: explanation, number, server message",
         std::make_exception_ptr(DbError(335544347, "validation error for column \"GOD\"")), true, DbErrorCaption,
         explainDbError(335544347) + "\n\nНомер ошибки: 335544347\n\nvalidation error for column \"GOD\"", false,
         true},
        {"lock conflict: the program's words only",
         std::make_exception_ptr(DbError(335544345, "lock conflict on no wait transaction")), true, DbErrorCaption,
         db::ConcurrentChangeText, false, true},
        {"unknown number: the general text", std::make_exception_ptr(DbError(335540000, "odd")), true,
         DbErrorCaption, "Сервер БД InterBase вернул ошибку.\n\nНомер ошибки: 335540000\n\nodd", false, true},
        {"exception raised in a procedure: its own text",
         std::make_exception_ptr(DbError(335544517, "exception 5\nE_CALC\nОшибка в условии 00000012")), true,
         DbErrorCaption, "~Ошибка в условии 00000012", false, true},
        {"other errors in a warning box", std::make_exception_ptr(std::runtime_error("Файл не найден.")), true,
         "Ошибка", "Файл не найден.", false, false},
        {"anything else", std::make_exception_ptr(42), false, "Ошибка", "Неизвестная ошибка.", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ErrorReport r = describe(c.error, c.connected);
        EXPECT_EQ(r.caption, c.caption);
        // A leading ~ turns the expected text into a substring check.
        if (c.text.startsWith('~'))
            EXPECT_TRUE(r.text.contains(c.text.mid(1))) << r.text.toStdString();
        else
            EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.terminate, c.terminate);
        EXPECT_EQ(!r.logText.isEmpty(), c.logged);
    }
    // For a procedure exception, the server's first line must not reach the user.
    EXPECT_FALSE(describe(std::make_exception_ptr(DbError(335544517, "exception 5\nE_CALC\nТекст")), true)
                     .text.contains("exception 5"));
}

TEST(ErrorReport, DatabaseErrorsAreLoggedWithTheirTime)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    const FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));

    // Only the lost connection report returns true; the lock conflict code and the runtime_error
    // return false.
    EXPECT_FALSE(reportError(std::make_exception_ptr(DbError(335544336, "deadlock")), prompter, dir.path(), true, clock));
    EXPECT_FALSE(reportError(std::make_exception_ptr(std::runtime_error("not a database error")), prompter, dir.path(),
                             true, clock));
    EXPECT_TRUE(reportError(std::make_exception_ptr(DbError(335544741, "connection lost")), prompter, dir.path(), true,
                            clock));

    ASSERT_EQ(prompter.shown().size(), 3u);
    EXPECT_EQ(prompter.shown()[0].caption, DbErrorCaption);
    EXPECT_EQ(prompter.shown()[1].icon, MessageIcon::Warning);
    // Both database errors go to one ErrorLog.txt in windows-1251, each led by the clock's time.
    // The runtime_error text is absent from it.
    QFile log(dir.filePath("ErrorLog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    const QString text = QStringDecoder("windows-1251").decode(bytes);
    EXPECT_TRUE(text.startsWith("05.03.2024 14:07:09  Номер ошибки: 335544336")) << text.toStdString();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.contains("\n\n")) << "every line ends with CR LF";
    EXPECT_TRUE(text.contains(db::ConcurrentChangeText)); // a conflict in the program's words
    EXPECT_TRUE(text.contains("335544741"));
    EXPECT_FALSE(text.contains("not a database error"));
}

TEST(ErrorReport, LogKeepsItsNewestHalfWhenItGrowsPastTheLimit)
{
    QTemporaryDir dir;
    const qint64 limit = 400;
    const QDateTime at(QDate(2024, 1, 1), QTime(0, 0));
    // Each entry is 32 bytes in windows-1251: 19 for the time, two blanks, 9 for the text and CR
    // LF. Forty entries make 1280 bytes against a 400-byte limit, so the file must have been cut.
    // What is left must start at a whole entry and end with entry 39.
    for (int i = 0; i < 40; ++i)
        appendErrorLog(dir.path(), QStringLiteral("запись %1").arg(i, 2, 10, QLatin1Char('0')), at, limit);
    QFile log(dir.filePath("ErrorLog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray all = log.readAll();
    EXPECT_LE(all.size(), limit);
    EXPECT_TRUE(QString(QStringDecoder("windows-1251").decode(all)).startsWith("01.01.2024 00:00:00  запись"));
    EXPECT_TRUE(all.endsWith(QByteArray(QStringEncoder("windows-1251").encode(QStringLiteral("запись 39\r\n")))));
}

TEST(ErrorReport, LogShowsNoControlCharacters)
{
    QTemporaryDir dir;
    // The escape and bell characters must become ? in the log, while the tab is kept.
    appendErrorLog(dir.path(), QStringLiteral("значение \x1b[2J\x07 и\tтаб"), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    QFile log(dir.filePath("ErrorLog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QStringDecoder("windows-1251").decode(log.readAll()),
              QStringLiteral("01.01.2024 00:00:00  значение ?[2J? и\tтаб\r\n"));
}
