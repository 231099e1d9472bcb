/*
 * Formats the control log's lines and writes them to the log file. The free functions build header
 * lines, the five-line violation entries and the line for a condition that could not be evaluated.
 * ControlLog recreates the file, registers it as a held journal, and keeps every line in memory as
 * well as writing it. close releases the hold, and the destructor calls close again.
 */
#include "control/ControlLog.h"

#include "common/LogFile.h"
#include "common/OpenFiles.h"
#include "control/RunScope.h"
#include "db/DbError.h"

namespace vexa::control {

QString headerStart(const QDateTime& now, int year, const QString& lpuName)
{
    return QStringLiteral("[") + now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QStringLiteral("] Год: ")
        + QString::number(year) + QStringLiteral(", Территория: ") + lpuName;
}

QString tableHeader(const QDateTime& now, int year, const QString& lpuName, const QString& formKod,
                    const QString& tblKod)
{
    return headerStart(now, year, lpuName) + QStringLiteral(", Форма: ") + formKod + QStringLiteral(", Таблица: ")
        + tblKod;
}

QStringList violationEntry(const QString& number, const QString& text, const QString& reform, const QString& ext,
                           const QString& nums)
{
    // The number's characters 5..7 are its last three, so "00000012" is shown as "012:  " followed
    // by the text.
    return {logtext::EntrySeparator, number.mid(5, 3) + QStringLiteral(":  ") + text, reform, ext, nums};
}

QString conditionFailure(const QString& number, const db::DbError& error)
{
    const QString prefix = QStringLiteral("Ошибка в условии ") + number + QStringLiteral(": ");
    // When a procedure raised its own error already worded with this prefix, that text is used
    // unchanged.
    if (error.code() == db::gds::ProcedureException) {
        const QString own = error.procedureText().trimmed();
        if (own.startsWith(prefix))
            return own;
    }
    // The server's lines without their dashes and the places in procedures.
    QStringList reason;
    // Each server line is trimmed and loses one leading dash, and lines starting with "At " are
    // dropped. For example, "-foo" and "At bar" give the reason "foo".
    for (QString line : error.message().split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('-')))
            line.remove(0, 1);
        if (!line.isEmpty() && !line.startsWith(QLatin1String("At ")))
            reason << line;
    }
    return prefix + QStringLiteral("условие не удалось вычислить (") + reason.join(QStringLiteral("; "))
        + QStringLiteral(")");
}

ControlLog::ControlLog(const QString& path) : path_(path), file_(path)
{
    // The old file must go first, because the file is opened in append mode and would otherwise
    // keep the previous run's lines.
    if (QFile::exists(path) && !QFile::remove(path))
        throw ControlError(QStringLiteral("Не удалось удалить файл ") + path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append))
        throw ControlError(QStringLiteral("Не удалось создать файл ") + path + QStringLiteral(": ") + file_.errorString());
    // This hold is released by releaseFile in close.
    holdFile(this, path, HeldFileKind::Journal);
}

ControlLog::~ControlLog()
{
    close();
}

void ControlLog::write(const QString& text)
{
    // Condition texts and names come from the database: no control
    // character reaches the protocol or the terminal.
    const QString line = readableText(text);
    // The line is recorded even after close, so lines() holds everything passed to write.
    lines_ << line;
    if (!file_.isOpen())
        return;
    // The texts come from the WIN1251 database; anything else becomes '?'.
    file_.write(journalBytes(line + QLatin1Char('\n')));
    // Flushing each line keeps the file on disk complete up to the last entry if the run is cut
    // short.
    file_.flush();
}

void ControlLog::write(const QStringList& lines)
{
    for (const QString& l : lines)
        write(l);
}

void ControlLog::close()
{
    if (file_.isOpen())
        file_.close();
    // releaseFile runs on every close, including the second one made by the destructor.
    releaseFile(this);
}

} // namespace vexa::control
