/*
 * Implements the batch command generate-theme. It validates the options, connects to the database
 * and runs the chosen stages in order, using a prompter that answers every question affirmatively
 * and a progress that shows nothing. After each stage, flush prints only the log lines added since
 * its last call. The database is committed only when every requested stage has finished; a bad
 * option returns 2 before any connection is made, and a failed stage returns 1 without committing.
 */
#include "structure/GenerationBatch.h"

#include "common/Progress.h"
#include "common/Prompter.h"
#include "db/Database.h"
#include "structure/DbfReader.h"
#include "structure/GenerationStages.h"
#include "structure/GsoLoader.h"

#include <QDate>
#include <QFileInfo>

namespace vexa::structure {

namespace {

// Questions take the safe answer (go on, delete the records that describe
// only half a table) and are written into the log where they were asked;
// messages go to the output streams.
class BatchPrompter final : public Prompter {
public:
    BatchPrompter(QTextStream& out, QTextStream& err, GenerationLog& log) : out_(out), err_(err), log_(log) {}
    void message(const QString&, const QString& text, MessageIcon icon) override
    {
        (icon == MessageIcon::Error || icon == MessageIcon::Warning ? err_ : out_) << text << "\n";
    }
    Answer question(const QString&, const QString& text, Buttons buttons, Answer, MessageIcon) override
    {
        // The question is noted with " - да" appended, so the log shows it among the stage lines
        // at the point it was asked.
        log_.note(text + QStringLiteral(" - да"));
        // OkCancel is answered Ok and every other button set Yes; the suggested default answer is
        // ignored.
        return buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }
    // Input and file dialogs return an empty optional, which is the same as cancelling them.
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return {}; }
    std::optional<QString> openFile(const FileDialog&) override { return {}; }
    std::optional<QString> saveFile(const FileDialog&) override { return {}; }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return {}; }

private:
    QTextStream& out_;
    QTextStream& err_;
    GenerationLog& log_;
};

int generateTheme(const batch::Args& a, QTextStream& out, QTextStream& err)
{
    const std::vector<int> stages = parseStages(a.option(QStringLiteral("stages"), QStringLiteral("I-X")));
    if (stages.empty()) {
        err << "Неверное значение ключа --stages: " << a.option(QStringLiteral("stages")) << "\n";
        return 2;
    }
    const QString folder = a.option(QStringLiteral("from"));
    if (std::count(stages.begin(), stages.end(), 1) && !QFileInfo(folder).isDir()) {
        err << "Не указана папка описаний (--from)\n";
        return 2;
    }
    bool yearOk = true;
    // Without --year the previous calendar year is used; text that fails toInt is reported like a
    // year outside 1990–2100, e.g. --year 20x4 gives yearOk false and a return of 2.
    const int year = a.options.contains(QStringLiteral("year")) ? a.option(QStringLiteral("year")).toInt(&yearOk)
                                                                 : QDate::currentDate().year() - 1;
    if (!yearOk || year < 1990 || year > 2100) {
        err << "Неверное значение ключа --year: " << a.option(QStringLiteral("year")) << "\n";
        return 2;
    }
    db::ConnectionParams p;
    p.database = a.positional[0];
    p.password = batch::serverPassword();
    // Server paths skip the existence check; only a local file must exist.
    if (!db::isServerPath(p.database) && !QFileInfo::exists(p.database)) {
        err << "Файл базы данных не найден: " << p.database << "\n";
        return 2;
    }
    auto db = db::Database::connect(p);
    GenerationLog log;
    BatchPrompter prompter(out, err, log);
    NullProgress progress;
    int printed = 0;
    // printed survives between calls, so each line of the log is written to out once.
    auto flush = [&] {
        const QStringList& lines = log.lines();
        for (; printed < lines.size(); ++printed)
            out << lines[printed] << "\n";
    };
    ThemeGenerator generator(*db, prompter, progress, log, year);
    out << "Структурный год: " << generator.structureYear() << "\n";
    for (int stage : stages) {
        StageResult r = StageResult::Done;
        switch (stage) {
        case 1:
            // Only DbfError is caught in stage I; the log written so far is printed before the
            // error text.
            try {
                loadDescriptions(*db, folder, log);
            } catch (const DbfError& e) {
                flush();
                err << e.text() << "\n";
                return 1;
            }
            break;
        case 2: r = generator.splitKeys(); break;
        case 3: r = generator.generate(); break;
        case 4: r = generator.fillNext(); break;
        case 6: r = generator.fillItems(); break;
        case 8: r = generator.checkConditions(); break;
        case 10: r = generator.loadConditions(); break;
        // The default branch takes every stage number not listed above; continue skips both flush
        // and the result check.
        default:
            // V, VII, IX are windows of hand corrections.
            out << romanStage(stage) << " этап выполняется в окне программы: пропущен.\n";
            continue;
        }
        flush();
        // Any result other than Done stops the run before the commit.
        if (r != StageResult::Done) {
            err << romanStage(stage) << " этап не выполнен.\n";
            return 1;
        }
    }
    db->commit();
    return 0;
}

} // namespace

void addGenerationCommands(batch::Registry& registry)
{
    // The handler reads the database path from the first positional argument.
    registry[QStringLiteral("generate-theme")] = {
        QStringLiteral("generate-theme DB --from FOLDER [--stages I-X] [--year YYYY]   годовая тема ГСО из "
                       "описаний dbf (GRF.DBF, STR.DBF, POKAZ.DBF)"),
        {QStringLiteral("from"), QStringLiteral("stages"), QStringLiteral("year")},
        {},
        1,
        generateTheme};
}

} // namespace vexa::structure
