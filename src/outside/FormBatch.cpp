/*
 * Registers the vexa-batch commands report-form and check-forms. Each command reads its options
 * and returns 2 when a required option is missing or unusable, or when the output file names the
 * database itself. It then connects, builds a request and hands it to the report form maker or to
 * the check-form builder. connectTo, rightsOf and sameFormat abort by throwing Refusal. That
 * exception and db::DbError are caught in the command, printed to err, and give status 1. Success
 * prints the written file with its counts and returns 0.
 */
#include "outside/FormBatch.h"

#include "admin/BatchLogin.h"
#include "admin/Rights.h"
#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "common/Progress.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/OutputTarget.h"
#include "db/Query.h"
#include "db/Settings.h"
#include "outside/CheckForm.h"
#include "outside/ReportForm.h"
#include "workspace/AccessRights.h"
#include "workspace/Periods.h"

#include <QFileInfo>

namespace vexa::outside {

namespace {

// Thrown inside the commands to stop with a message; each command's catch prints it to err and
// returns 1.
struct Refusal {
    QString message;
};

// A local path must exist before connecting, so a mistyped file is reported by name. A server path
// skips the file check.
std::unique_ptr<db::Database> connectTo(const QString& path)
{
    db::ConnectionParams p;
    p.database = path;
    p.password = batch::serverPassword();
    if (!db::isServerPath(p.database) && !QFileInfo::exists(p.database))
        throw Refusal{QStringLiteral("Файл базы данных не найден: ") + p.database};
    return db::Database::connect(p);
}

// Every right without the password system, else those of --user (password
// in VEXA_USER_PASSWORD), as the other commands of vexa-batch.
admin::Rights rightsOf(db::Database& db, const batch::Args& a)
{
    // A refused batch login becomes a Refusal, so the command prints its text like any other
    // refusal.
    try {
        return admin::batchRights(db, a.option(QStringLiteral("user")));
    } catch (const admin::BatchLoginRefused& e) {
        throw Refusal{e.text};
    }
}

// The rights of the run as the services consult them.
class RunRights final : public workspace::AccessRights {
public:
    // Adapts the held rights to the AccessRights interface the report form maker takes; every
    // check is forwarded unchanged.
    explicit RunRights(admin::Rights rights) : rights_(std::move(rights)) {}
    bool mayView(int ntbl) const override { return rights_.mayView(ntbl); }
    bool mayEdit(int ntbl) const override { return rights_.mayEdit(ntbl); }
    void requireView(int ntbl) const override { rights_.requireView(ntbl); }
    void requireEdit(int ntbl) const override { rights_.requireEdit(ntbl); }
    bool isAdministrator() const override { return rights_.isAdministrator(); }

private:
    admin::Rights rights_;
};

// The format of the file asked for, else the setting rgMS_OO.
documents::Family familyOf(db::Database& db, const QString& outFile)
{
    // The extension decides first: "out.ODS" gives Open and "out.xlsx" gives Office. Any other
    // extension, or none, falls back to the setting: "1" gives Open, and anything else, including
    // the default "0" of a missing setting, gives Office.
    const QString suffix = QFileInfo(outFile).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return documents::Family::Office;
    if (suffix == QLatin1String("ods"))
        return documents::Family::Open;
    db::SettingsStore settings(db);
    return settings.value(db::key::RgMsOo, QStringLiteral("0")) == QLatin1String("1") ? documents::Family::Open
                                                                                     : documents::Family::Office;
}

// A template found only in the other format cannot become the file asked for.
void sameFormat(const QString& templateFile, const QString& outFile)
{
    // Example: output "f.xlsx" with template "t.ods" is refused. An empty template name, or an
    // output extension other than xlsx or ods, is never refused here.
    const QString want = QFileInfo(outFile).suffix().toLower();
    const QString have = QFileInfo(templateFile).suffix().toLower();
    if (!templateFile.isEmpty() && (want == QLatin1String("xlsx") || want == QLatin1String("ods")) && want != have)
        throw Refusal{QStringLiteral("Шаблон %1 есть только в формате .%2.").arg(templateFile, have)};
}

int reportFormCommand(const batch::Args& a, QTextStream& out, QTextStream& err)
{
    // toInt reports failure through the ok flags, so a non-numeric --form or --year counts as
    // missing and gives the usage error with status 2.
    bool okForm = false, okYear = false;
    const int number = a.option(QStringLiteral("form")).toInt(&okForm);
    const int year = a.option(QStringLiteral("year")).toInt(&okYear);
    const QString theme = a.option(QStringLiteral("theme")).trimmed();
    const QString period = a.option(QStringLiteral("period")).trimmed();
    const QString outFile = a.option(QStringLiteral("out"));
    if (!okForm || !okYear || theme.isEmpty() || period.isEmpty() || outFile.isEmpty()) {
        err << "Нужны ключи --theme, --form, --period, --year и --out.\n";
        return 2;
    }
    // Checked before connecting, so a run that would write over the database stops without opening
    // it.
    if (db::namesDatabase(a.positional[0], outFile)) {
        err << db::DatabaseTargetText.arg(outFile) << "\n";
        return 2;
    }
    try {
        auto db = connectTo(a.positional[0]);
        const RunRights rights(rightsOf(*db, a));
        std::optional<ReportFormRecord> form;
        // Every form of the theme is scanned; if two share the number, the later one in the list
        // is used.
        for (const ReportFormRecord& f : reportForms(*db, theme))
            if (f.number == number)
                form = f;
        if (!form)
            throw Refusal{QStringLiteral("В теме %1 нет отчетной формы %2.").arg(theme).arg(number)};
        // The current quarter names let the period be matched by name as well as by code.
        workspace::PeriodTable periods;
        periods.load(*db);
        const QStringList quarters = periods.currentQuarterNames();
        ReportFormRequest r;
        r.form = *form;
        // The period as a stored code or as its name.
        if (auto code = reportPeriodCode(period, quarters)) {
            r.periodCode = *code;
            r.periodName = period;
        } else if (auto name = reportPeriodName(period, quarters)) {
            r.periodCode = period;
            r.periodName = *name;
        } else {
            throw Refusal{QStringLiteral("Неизвестный отчетный период: ") + period};
        }
        r.year = year;
        // --svod takes no value; its presence alone asks for the consolidated form.
        r.consolidated = a.has(QStringLiteral("svod"));
        r.programFolder = programFolder();
        r.family = familyOf(*db, outFile);
        r.outputFile = outFile;
        // The template is checked before the maker runs, so a format mismatch is refused before
        // anything is written.
        sameFormat(ReportFormMaker::templateOf(r.programFolder, number, r.family), outFile);
        NullProgress progress;
        SystemClock clock;
        ReportFormMaker maker(*db, rights, progress, clock);
        const ReportFormResult res = maker.make(r);
        // Any status other than Done prints the maker's message and gives 1.
        if (res.status != ReportFormResult::Status::Done) {
            err << res.message << "\n";
            return 1;
        }
        out << "Записана отчетная форма " << res.file << ", заполнено ячеек: " << res.filled << "\n";
        return 0;
    } catch (const Refusal& e) {
        err << e.message << "\n";
    } catch (const db::DbError& e) {
        err << e.message() << "\n";
    }
    // Reached only after a caught Refusal or DbError.
    return 1;
}

// --now-year is optional, but when given it must be an integer. A bad value is reported with
// status 2 before the other options are checked. When absent, currentYear stays empty.
int checkFormsCommand(const batch::Args& a, QTextStream& out, QTextStream& err)
{
    // An unknown --kind gives an empty item, which counts as a missing option below.
    const auto item = checkFormItem(a.option(QStringLiteral("kind")));
    const QString lpu = a.option(QStringLiteral("lpu")).trimmed();
    const QString outFile = a.option(QStringLiteral("out"));
    std::optional<int> nowYear;
    if (a.options.contains(QStringLiteral("now-year"))) {
        bool ok = false;
        nowYear = a.option(QStringLiteral("now-year")).toInt(&ok);
        if (!ok) {
            err << "Неверный год: " << a.option(QStringLiteral("now-year")) << "\n";
            return 2;
        }
    }
    if (!item || lpu.isEmpty() || outFile.isEmpty()) {
        err << "Нужны ключи --kind 12|12-село|14, --lpu и --out.\n";
        return 2;
    }
    if (db::namesDatabase(a.positional[0], outFile)) {
        err << db::DatabaseTargetText.arg(outFile) << "\n";
        return 2;
    }
    try {
        auto db = connectTo(a.positional[0]);
        CheckFormRequest r;
        r.item = *item;
        r.territory = lpu;
        r.programFolder = programFolder();
        r.family = familyOf(*db, outFile);
        sameFormat(checkFormTemplate(r.programFolder, r.family), outFile);
        r.currentYear = nowYear;
        r.outputFile = outFile;
        SystemClock clock;
        // No launcher is passed here, whereas the main window's command passes the bench's
        // launcher.
        const CheckFormResult res = makeCheckForms(*db, r, clock, nullptr);
        if (!res.ok) {
            err << res.message << "\n";
            return 1;
        }
        // If res.year is Y, the two lines counted are for years Y-2 and Y-1.
        out << "Записана книга " << res.file << ": " << res.year - 2 << " год - строк " << res.yearBeforeRows << ", "
            << res.year - 1 << " год - строк " << res.previousYearRows << "\n";
        return 0;
    } catch (const Refusal& e) {
        err << e.message << "\n";
    } catch (const db::DbError& e) {
        err << e.message() << "\n";
    }
    return 1;
}

} // namespace

// Each entry holds the usage text, the options taking a value, the flags, and the handler. The 1
// matches the single positional DB argument, which the handlers read as positional[0].
void addFormCommands(batch::Registry& registry)
{
    registry[QStringLiteral("report-form")] = {
        QStringLiteral("report-form DB --theme ТЕМА --form НОМЕР [--lpu КОД] --period КОД|НАЗВАНИЕ --year ГОД [--svod] "
                       "--out ФАЙЛ [--user ИМЯ]   отчетная форма по шаблону папки Xlss (территории задают ячейки "
                       "шаблона; --lpu принимается и не используется)"),
        {QStringLiteral("theme"), QStringLiteral("form"), QStringLiteral("lpu"), QStringLiteral("period"),
         QStringLiteral("year"), QStringLiteral("out"), QStringLiteral("user")},
        {QStringLiteral("svod")},
        1,
        reportFormCommand};
    registry[QStringLiteral("check-forms")] = {
        QStringLiteral("check-forms DB --kind 12|12-село|14 --lpu КОД --out ФАЙЛ [--now-year ГОД]   "
                       "формы на проверку за два прошлых года (check_f.txt и шаблон check_f)"),
        {QStringLiteral("kind"), QStringLiteral("lpu"), QStringLiteral("out"), QStringLiteral("now-year")},
        {},
        1,
        checkFormsCommand};
}

} // namespace vexa::outside
