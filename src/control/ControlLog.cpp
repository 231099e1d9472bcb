#include "control/ControlLog.h"

#include "control/RunScope.h"
#include "common/LogFile.h"

#include <QStringEncoder>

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
    return {logtext::EntrySeparator, number.mid(5, 3) + QStringLiteral(":  ") + text, reform, ext, nums};
}

ControlLog::ControlLog(const QString& path) : path_(path), file_(path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw ControlError(QStringLiteral("Не удалось удалить файл ") + path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append))
        throw ControlError(QStringLiteral("Не удалось создать файл ") + path + QStringLiteral(": ") + file_.errorString());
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
    lines_ << line;
    if (!file_.isOpen())
        return;
    // The texts come from the WIN1251 database; anything else becomes '?'.
    QStringEncoder enc("windows-1251");
    QByteArray bytes = enc.encode(line);
    if (enc.hasError())
        bytes.replace('\x1a', '?');
    bytes += "\r\n";
    file_.write(bytes);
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
}

} // namespace vexa::control
