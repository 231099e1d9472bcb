/*
 * Implements the help commands. Each opener builds a path under the program folder and checks that
 * the file exists. A missing file is reported through the Prompter; otherwise the Launcher opens
 * it, and a failed launch is shown as a warning. holidayPictureOn looks a date up in a fixed table
 * of day ranges, and aboutVersionLines reads the first line of each shipped folder's version.txt
 * for the About window.
 */
#include "app/HelpCommands.h"

#include "common/Launcher.h"
#include "common/Prompter.h"
#include "db/ContentUpdate.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

namespace vexa::app {

namespace {

struct Holiday {
    // Bounds are compared as month*100+day numbers with from <= day <= to, so a range whose from
    // exceeds its to never matches.
    int from; // month * 100 + day
    int to;
    const char* picture;
    const char* greeting;
};

const Holiday Holidays[] = {
    {1225, 1231, "newyear", "С Новым Годом!"},
    {217, 223, "defender", "С Днем защитника Отечества!"},
    {302, 308, "march8", "С 8 Марта!"},
    {425, 501, "spring", "С Праздником!"},
    {503, 509, "victory", "Помним! Гордимся!"},
    {606, 612, "summer", "С Праздником!"},
    {1029, 1104, "autumn", "С Праздником!"},
};

void showLaunchFailure(const LaunchResult& result, Prompter& prompter)
{
    if (!result.ok())
        prompter.message(caption::Message, result.message(), MessageIcon::Warning);
}

// A file that is missing or cannot be opened gives an empty string, which the caller turns into
// the unknown text.
QString firstLine(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    return in.readLine().trimmed();
}

} // namespace

std::optional<HolidayPicture> holidayPictureOn(const QDate& day)
{
    if (!day.isValid())
        return std::nullopt;
    // Example: 7 March gives 307, which lies inside 302..308, so the march8 picture is returned.
    // The first matching entry in table order wins.
    const int md = day.month() * 100 + day.day();
    for (const Holiday& h : Holidays) {
        if (md >= h.from && md <= h.to)
            return HolidayPicture{QStringLiteral(":/app/holidays/%1.png").arg(QLatin1String(h.picture)),
                                  QString::fromUtf8(h.greeting)};
    }
    return std::nullopt;
}

QString commentFile(const QString& programFolder, int ntbl)
{
    // QString::number writes the table number without leading zeros, so table 7 gives the file
    // 7.txt in the Txts folder.
    return programFolder + QLatin1Char('/') + db::folder::Txts + QLatin1Char('/') + QString::number(ntbl)
        + QStringLiteral(".txt");
}

void openHistory(const QString& programFolder, Launcher& launcher, Prompter& prompter)
{
    const QString file = programFolder + QLatin1Char('/') + HistoryFileName;
    if (!QFileInfo(file).isFile()) {
        prompter.message(caption::Message, QStringLiteral("Файл \"history.txt\" не найден!"));
        return;
    }
    showLaunchFailure(launcher.openInEditor(file), prompter);
}

void openManual(const QString& programFolder, Launcher& launcher, Prompter& prompter)
{
    QString file = programFolder + QLatin1Char('/') + ManualFileName;
    // When the manual is missing the user may confirm and pick the file. Cancelling either the
    // question or the file dialog ends the command without a message.
    if (!QFileInfo(file).isFile()) {
        const Answer a = prompter.question(caption::Request,
                                           QStringLiteral("Файл \"Вексарий_Руководство.doc\" в главном каталоге программы "
                                                          "отсутствует!\rХотите попробовать найти его самостоятельно?"),
                                           Buttons::OkCancel, Answer::Ok);
        if (a != Answer::Ok)
            return;
        FileDialog dialog;
        dialog.folder = programFolder;
        dialog.fileName = ManualFileName;
        dialog.filter = QStringLiteral("Руководство пользователя|Вексарий_Руководство.doc");
        const auto chosen = prompter.openFile(dialog);
        if (!chosen)
            return;
        file = *chosen;
    }
    showLaunchFailure(launcher.openDocument(file), prompter);
}

void openComments(const QString& programFolder, int ntbl, Launcher& launcher, Prompter& prompter)
{
    const QString file = commentFile(programFolder, ntbl);
    if (!QFileInfo(file).isFile()) {
        prompter.message(caption::Message, CommentsMissingText);
        return;
    }
    showLaunchFailure(launcher.openInEditor(file), prompter);
}

QStringList aboutVersionLines(const QString& programFolder, const QString& versionSpr)
{
    const QString unknown = QStringLiteral("не определена");
    auto version = [&](const QString& folder) {
        const QString line = firstLine(programFolder + QLatin1Char('/') + folder + QStringLiteral("/version.txt"));
        return line.isEmpty() ? unknown : line;
    };
    // The reference-book version comes from the caller and is trimmed; blank text is also shown as
    // the unknown text.
    return {
        QStringLiteral("версия справочников: ") + (versionSpr.trimmed().isEmpty() ? unknown : versionSpr.trimmed()),
        QStringLiteral("версия dot-шаблонов: ") + version(db::folder::Dots),
        QStringLiteral("версия xlt-шаблонов: ") + version(db::folder::Xlts),
        QStringLiteral("версия комментариев: ") + version(db::folder::Txts),
        QStringLiteral("версия xls-файлов: ") + version(db::folder::Xlss),
    };
}

} // namespace vexa::app
