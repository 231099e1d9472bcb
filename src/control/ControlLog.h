#pragma once
// The control log error.txt in the program folder: a windows-1251 text
// file, one entry per line ("\r\n" line ends), recreated by every control
// run and shown by the log window. The lines are kept too, for the caller
// (the batch tool prints them).

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

namespace vexa::db {
class DbError;
}

namespace vexa::control {

inline const QString LogFileName = QStringLiteral("error.txt");

namespace logtext {
inline const QString NoErrors = QStringLiteral("Ошибок нет.");
inline const QString NoData = QStringLiteral("Нет данных для контроля!");
inline const QString NoConditions = QStringLiteral("К данной таблице отсутствуют условия контроля!");
inline const QString Repeated = QStringLiteral(
    "Есть повторяющиеся условия, которые были обработаны ранее и не обрабатывались применительно к данной таблице!");
inline const QString Interrupted = QStringLiteral("Выполнение прервано пользователем...");
inline const QString Closing = QStringLiteral("_________________________");
inline const QString EntrySeparator = QStringLiteral("-------------------------");
inline const QString InterForm = QStringLiteral("Межформенный контроль.");
inline const QString InterYear = QStringLiteral("Межгодовой контроль.");
} // namespace logtext

// "[dd.MM.yyyy HH:mm:ss] Год: 2026, Территория: <name>" — the common start
// of every header line.
QString headerStart(const QDateTime& now, int year, const QString& lpuName);
// The header of a table's block: + ", Форма: " + FORMKOD + ", Таблица: " + TBLKOD.
QString tableHeader(const QDateTime& now, int year, const QString& lpuName, const QString& formKod,
                    const QString& tblKod);

// The five lines of one violation: the separator, the last three digits of
// the condition number + ":  " + its text, then the three columns of KONT.
QStringList violationEntry(const QString& number, const QString& text, const QString& reform, const QString& ext,
                           const QString& nums);

// The line that stands for a condition the database failed to evaluate
// (a text stored before the procedures refused it, a limit of the
// database): "Ошибка в условии 00000012: ..." as the procedures word their
// own errors, with the database's reason.
QString conditionFailure(const QString& number, const db::DbError& error);

class ControlLog {
public:
    // Deletes the file if it exists and creates it anew; throws ControlError
    // when it cannot be written.
    explicit ControlLog(const QString& path);
    ~ControlLog();
    ControlLog(const ControlLog&) = delete;
    ControlLog& operator=(const ControlLog&) = delete;

    void write(const QString& line);
    void write(const QStringList& lines);
    void close();

    const QString& path() const { return path_; }
    // Every line written, in order.
    const QStringList& lines() const { return lines_; }

private:
    QString path_;
    QFile file_;
    QStringList lines_;
};

} // namespace vexa::control
