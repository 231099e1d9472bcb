/*
 * Finds the form-blank program and starts it detached. It tries fixed paths beside the program
 * folder first, then the path kept in WindowState, then, with the user's consent, a file he picks,
 * which is kept for next time. The launch itself goes through the injected ProgramStarter.
 */
#include "outside/BlankProgram.h"

#include "common/Prompter.h"
#include "common/WindowState.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace vexa::outside {

ProgramStarter detachedStarter()
{
    return [](const QString& program, const QStringList& arguments, const QString& folder) {
        return QProcess::startDetached(program, arguments, folder);
    };
}

BlankProgram::BlankProgram(QString programFolder, Prompter& prompter, WindowState& state, ProgramStarter starter)
    : programFolder_(std::move(programFolder)), prompter_(prompter), state_(state), starter_(std::move(starter))
{
}

namespace {

bool isProgram(const QString& path)
{
    const QFileInfo f(path);
    // A path counts only if it is non-empty and names an existing regular, executable file; a
    // folder or a vanished kept path fails.
    return !path.isEmpty() && f.isFile() && f.isExecutable();
}

} // namespace

QString BlankProgram::known() const
{
    // The installation's distribution names its folder in lower case.
    for (const QString& relative : {BlankProgramRelative, QStringLiteral("vexablank/VexaBlank"),
                                    QStringLiteral("vexablank/vexablank")}) {
        // Candidates are tried in the listed order, and the first executable one wins over the
        // kept setting.
        const QString beside = QDir(programFolder_).filePath(relative);
        if (isProgram(beside))
            return beside;
    }
    const QString kept = state_.value(BlankSettingsSection, BlankSettingsKey).toString();
    return isProgram(kept) ? kept : QString();
}

bool BlankProgram::start(const QStringList& arguments)
{
    QString program = known();
    if (program.isEmpty()) {
        // Any answer but Ok stops without a message.
        if (prompter_.question(caption::Request, BlankMissingQuestion, Buttons::OkCancel, Answer::Ok) != Answer::Ok)
            return false;
        FileDialog d;
        d.title = QStringLiteral("Программа выгрузки Медстата в бланки форм");
        d.folder = programFolder_;
        d.filter = QStringLiteral("Программа выгрузки Медстата в бланки форм (VexaBlank)|VexaBlank*|Все файлы|*");
        const auto chosen = prompter_.openFile(d);
        if (!chosen)
            return false;
        if (!isProgram(*chosen)) {
            prompter_.error(QStringLiteral("Файл %1 не является программой.").arg(*chosen));
            return false;
        }
        // The absolute path is stored and synced before the start, so it is remembered even if
        // starting then fails.
        program = QFileInfo(*chosen).absoluteFilePath();
        state_.setValue(BlankSettingsSection, BlankSettingsKey, program);
        state_.sync();
    }
    // The working folder is the program's own folder.
    if (!starter_(program, arguments, QFileInfo(program).absolutePath())) {
        prompter_.error(QStringLiteral("Не удалось запустить программу %1.").arg(program));
        return false;
    }
    return true;
}

} // namespace vexa::outside
