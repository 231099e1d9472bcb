#pragma once
// The help of the main window: the holiday picture of the day, the help
// commands ("&Руководство пользователя", "Что нового", "&О программе") and
// the filling comments of a table (txts/<n>.txt). Files are opened through
// the Launcher; every box goes through the Prompter.

#include <QDate>
#include <QString>
#include <optional>

namespace vexa {
class Launcher;
class Prompter;
} // namespace vexa

namespace vexa::app {

struct HolidayPicture {
    QString resource; // ":/app/holidays/….png"
    QString greeting; // the picture's hint
};

// The picture shown on a day (its day and month), or none.
std::optional<HolidayPicture> holidayPictureOn(const QDate& day);

inline const QString ProgramVersionLine = QStringLiteral("версия 3.106 от 25.12.2024");
inline const QString ManualFileName = QStringLiteral("Вексарий_Руководство.doc");
inline const QString HistoryFileName = QStringLiteral("history.txt");
inline const QString ManualWaitText = QStringLiteral("Ждите...Идет вызов руководства пользователя");
inline const QString CommentsMissingText = QStringLiteral("Файл с комментариями к данной таблице не найден!");
inline const QString CommentsButtonText = QStringLiteral("Комментарии к заполнению");

// The comment file of a table: <folder>/txts/<n>.txt, n without leading zeros.
QString commentFile(const QString& programFolder, int ntbl);

// "Что нового": history.txt of the program folder in the text editor.
void openHistory(const QString& programFolder, Launcher& launcher, Prompter& prompter);
// "&Руководство пользователя": the manual with its application; when it is
// missing the user may look for it.
void openManual(const QString& programFolder, Launcher& launcher, Prompter& prompter);
// "Комментарии к заполнению" of a table.
void openComments(const QString& programFolder, int ntbl, Launcher& launcher, Prompter& prompter);

// The lines of the About window below the product name and version:
// the reference-book version and the versions of the shipped file sets,
// each from the first line of its version.txt, or "не определена".
QStringList aboutVersionLines(const QString& programFolder, const QString& versionSpr);

} // namespace vexa::app
