#pragma once
// What the application-wide error handler shows and logs for an error that
// no window caught. Database errors get the dialog "Ошибка сервера БД
// InterBase" (an explanation of the error number, the number and the
// server's message; for a lock or update conflict only the program's text
// that another workstation is writing the data) and a record in
// ErrorLog.txt of the program folder; a
// lost connection while the database counted as connected ends the program;
// any other error is shown in a warning box captioned "Ошибка".

#include "common/Prompter.h"
#include "db/DbError.h"

#include <QDateTime>
#include <QString>
#include <exception>

namespace vexa {

class Clock;

inline const QString DbErrorCaption = QStringLiteral("Ошибка сервера БД InterBase");
inline const QString DbErrorFallback = QStringLiteral("Сервер БД InterBase вернул ошибку.");
inline const QString ErrorLogName = QStringLiteral("ErrorLog.txt");
inline constexpr qint64 ErrorLogLimit = 1024 * 1024;

struct ErrorReport {
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::Warning;
    bool terminate = false; // end the process at once after showing
    QString logText;        // empty: nothing goes to ErrorLog.txt
};

// Explanation of a server error number; DbErrorFallback for an unknown one.
QString explainDbError(long code);

ErrorReport describe(const db::DbError& error, bool connected);
// Any exception: DbError as above, std::exception by its what() (UTF-8).
ErrorReport describe(std::exception_ptr error, bool connected);

// Appends "date time  text" to folder/ErrorLog.txt; when the file grows past
// limit bytes, only its last half (from a line start) is kept. Never throws.
void appendErrorLog(const QString& folder, const QString& text, const QDateTime& at,
                    qint64 limit = ErrorLogLimit);

// Describes, logs and shows an error; returns true when the program must end now.
bool reportError(std::exception_ptr error, Prompter& prompter, const QString& logFolder, bool connected,
                 const Clock& clock);

} // namespace vexa
