/*
 * Turns an exception into the caption, text, icon and log line that the error handler uses, and
 * writes that line to the error log. explainDbError looks the server code up in a fixed table, and
 * describe picks a layout from the connection state, the error code and the error kind.
 * reportError runs describe, appends the log entry, then shows the message, and returns whether
 * the process must end. Only database errors carry log text, so other errors are shown but never
 * logged.
 */
#include "db/ErrorReport.h"

#include "common/LogFile.h"

#include "common/Clock.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

namespace vexa {

namespace {

const QHash<long, QString>& explanations()
{
    // The table is built on first use and shared afterwards. Two pairs of codes map to the same
    // text, and any code missing here gets DbErrorFallback.
    static const QHash<long, QString> table{
        {335544321, QStringLiteral("Арифметическая ошибка: переполнение числа, деление на ноль или слишком длинная строка.")},
        {335544334, QStringLiteral("Значение не может быть преобразовано к типу поля.")},
        {335544336, QStringLiteral("Данные изменены на другом рабочем месте (конфликт обновления). Обновите таблицу и повторите действие.")},
        {335544344, QStringLiteral("Ошибка ввода-вывода при обращении к файлу базы данных: файл отсутствует, недоступен или открыт другой программой.")},
        {335544345, QStringLiteral("Запись заблокирована другим рабочим местом. Обновите таблицу и повторите действие.")},
        {335544347, QStringLiteral("Значение не удовлетворяет ограничениям поля (например, пустое значение обязательного поля).")},
        {335544349, QStringLiteral("Запись с таким значением ключа уже существует.")},
        {335544352, QStringLiteral("Нет прав на выполнение этого действия в базе данных.")},
        {335544375, QStringLiteral("Сервер БД недоступен.")},
        {335544451, QStringLiteral("Данные изменены на другом рабочем месте (конфликт обновления). Обновите таблицу и повторите действие.")},
        {335544466, QStringLiteral("Нарушена ссылочная целостность: на запись есть ссылки или отсутствует запись, на которую она ссылается.")},
        {335544472, QStringLiteral("Неверное имя пользователя или пароль для подключения к базе данных.")},
        {335544517, QStringLiteral("Процедура базы данных сообщила об ошибке.")},
        {335544558, QStringLiteral("Значение не удовлетворяет условию проверки.")},
        {335544565, QStringLiteral("Текст содержит символ, который нельзя сохранить в кодировке базы данных (Windows-1251).")},
        {335544569, QStringLiteral("Ошибка в тексте SQL-запроса.")},
        {335544578, QStringLiteral("В запросе указано поле, которого нет в таблице.")},
        {335544580, QStringLiteral("В запросе указана таблица, которой нет в базе данных.")},
        {335544665, QStringLiteral("Запись с таким значением ключа уже существует.")},
        {335544721, QStringLiteral("Не удается установить соединение с сервером БД. Проверьте, что сервер запущен и доступен по сети.")},
        {335544726, QStringLiteral("Ошибка чтения данных из сети: соединение с сервером БД нарушено.")},
        {335544727, QStringLiteral("Ошибка записи данных в сеть: соединение с сервером БД нарушено.")},
        {335544741, QStringLiteral("Соединение с сервером БД потеряно.")},
    };
    return table;
}

QString numberLine(long code)
{
    return QStringLiteral("Номер ошибки: %1").arg(code);
}

} // namespace

QString explainDbError(long code)
{
    return explanations().value(code, DbErrorFallback);
}

ErrorReport describe(const db::DbError& error, bool connected)
{
    ErrorReport r;
    // Every database error is logged with its number, the explanation and the full server text,
    // even when the dialog shows less.
    r.logText = QStringLiteral("%1. %2\n%3").arg(numberLine(error.code()), explainDbError(error.code()), error.message());
    // This layout applies only while the database counted as connected; otherwise a lost
    // connection falls through to the general layout below.
    if (error.kind() == db::ErrorKind::LostConnection && connected) {
        r.caption = caption::Error;
        r.text = QStringLiteral("Отсутствует соединение с сервером! Все несохраненные данные будут потеряны.\r\n\r\n"
                                "Исходное сообщение об ошибке: ")
            + error.message();
        r.icon = MessageIcon::Error;
        r.terminate = true;
        return r;
    }
    r.caption = DbErrorCaption;
    r.icon = MessageIcon::Error;
    // The test uses the primary code, not the kind, so a procedure exception found only among the
    // secondary codes gets the general layout.
    if (error.code() == db::gds::ProcedureException) {
        r.text = error.procedureText();
        return r;
    }
    if (error.kind() == db::ErrorKind::LockConflict) {
        r.text = error.message(); // the program's own words; number and explanation go to the log
        r.icon = MessageIcon::Warning;
        return r;
    }
    r.text = explainDbError(error.code()) + QStringLiteral("\n\n") + numberLine(error.code())
        + QStringLiteral("\n\n") + error.message();
    return r;
}

ErrorReport describe(std::exception_ptr error, bool connected)
{
    try {
        // A null pointer skips the rethrow and falls through to the unknown-error text at the end,
        // as does any exception not derived from std::exception.
        if (error)
            std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        return describe(e, connected);
    } catch (const std::exception& e) {
        // There is no log text here, so reportError writes nothing to the log for errors that are
        // not database errors.
        return {caption::Error, QString::fromUtf8(e.what()), MessageIcon::Warning, false, {}};
    } catch (...) {
    }
    return {caption::Error, QStringLiteral("Неизвестная ошибка."), MessageIcon::Warning, false, {}};
}

void appendErrorLog(const QString& folder, const QString& text, const QDateTime& at, qint64 limit)
{
    const QString path = folder + QLatin1Char('/') + ErrorLogName;
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        QString entry = at.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral("  ") + readableText(text);
        // CRLF is folded first so it becomes one newline rather than two. The trailing newline
        // keeps the next entry on its own line.
        entry.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        entry.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (!entry.endsWith(QLatin1Char('\n')))
            entry += QLatin1Char('\n');
        f.write(journalBytes(entry));
    }
    keepTail(path, limit);
}

bool reportError(std::exception_ptr error, Prompter& prompter, const QString& logFolder, bool connected,
                 const Clock& clock)
{
    const ErrorReport r = describe(error, connected);
    if (!r.logText.isEmpty())
        appendErrorLog(logFolder, r.logText, clock.now());
    prompter.message(r.caption, r.text, r.icon);
    return r.terminate;
}

} // namespace vexa
