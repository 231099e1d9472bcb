/*
 * Registers and runs the "array" batch command, which builds one of five array kinds from
 * command-line options without a window. It writes the grid as tab-separated text or as a
 * document, and optionally writes an SVG chart. arrayCommand checks the options first, then
 * connects to the database, resolves the table, period and column, builds the chosen kind, and
 * prints or writes the result. Every failure is thrown as a Refusal, and a single catch turns it
 * into a line on the error stream plus the exit status it carries. Dialog messages go to the error
 * stream through StreamPrompter.
 */
#include "arrays/ArrayBatch.h"

#include "arrays/AnalyticTable.h"
#include "arrays/ArrayDocuments.h"
#include "arrays/ArrayPeriods.h"
#include "arrays/ChartData.h"
#include "arrays/ColumnArray.h"
#include "arrays/RowArray.h"
#include "arrays/TableLists.h"
#include "arrays/TimeArrays.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "db/Database.h"
#include "db/OutputTarget.h"
#include "documents/DocumentError.h"
#include "db/Query.h"
#include "db/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

namespace vexa::arrays {

namespace {

using batch::Args;

// Status 2, the default, is used for errors in the options themselves; errors found in the
// database, the table's data or the files pass 1 explicitly.
struct Refusal {
    QString text;
    int status = 2;
};

// Messages go to the error stream; a question is answered Yes.
class StreamPrompter final : public Prompter {
public:
    // Only a reference is kept, so the stream must outlive the prompter.
    explicit StreamPrompter(QTextStream& err) : err_(err) {}
    void message(const QString&, const QString& text, MessageIcon) override { err_ << text << "\n"; }
    // Each question is echoed with an affirmative suffix and answered Yes. Input and file dialogs
    // return nothing, so any step that needs them gets no value.
    Answer question(const QString&, const QString& text, Buttons, Answer, MessageIcon) override
    {
        err_ << text << " - да\n";
        return Answer::Yes;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return {}; }
    std::optional<QString> openFile(const FileDialog&) override { return {}; }
    std::optional<QString> saveFile(const FileDialog&) override { return {}; }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return {}; }

private:
    QTextStream& err_;
};

QString required(const Args& a, const QString& option)
{
    // A missing option and one that is blank after trimming are refused alike, naming the option.
    const QString v = a.option(option).trimmed();
    if (v.isEmpty())
        throw Refusal{QStringLiteral("Не указан ключ --") + option};
    return v;
}

int number(const Args& a, const QString& option)
{
    bool ok = false;
    const int n = required(a, option).toInt(&ok);
    // The value must parse as an int and be positive, so "--table 0" and "--table abc" are both
    // refused. The message quotes the option as given, untrimmed.
    if (!ok || n <= 0)
        throw Refusal{QStringLiteral("Неверное значение ключа --%1: %2").arg(option, a.option(option))};
    return n;
}

// The table's name and its theme's periodicity.
ArraySource sourceOf(db::Database& db, int table, bool group, workspace::PeriodClass* periodicity)
{
    // The group flag selects the tblnames list instead of tblname. The left join still finds a
    // table that has no grpname row.
    const QString list = group ? QStringLiteral("tblnames") : QStringLiteral("tblname");
    db::Query q(db, QStringLiteral("select t.b, g.period from ") + list
                        + QStringLiteral(" t left join grpname g on g.a = t.tblname where cast(t.ntbl as integer) = ?"));
    q.execute({table});
    if (!q.next())
        throw Refusal{(group ? QStringLiteral("Сводная таблица %1 не найдена!") : QStringLiteral("Таблица %1 не найдена!"))
                          .arg(table),
                      1};
    *periodicity = workspace::periodClassOf(q.value(1).toString());
    // The periodicity goes out through the pointer, and the table name is returned trimmed.
    return ArraySource{table, group, q.value(0).toString().trimmed()};
}

// A chooser entry ("Весь год") or the code of one ("год").
QString periodEntry(const QString& given, workspace::PeriodClass periodicity, bool quarterMonthNames)
{
    const QStringList choices = periodChoices(periodicity, quarterMonthNames);
    // The exact chooser text wins. Otherwise, each choice's period code is compared with the given
    // text, and the first choice that matches is returned.
    if (choices.contains(given))
        return given;
    for (const QString& c : choices)
        if (selectionPeriod(c, periodicity, quarterMonthNames)->code == given)
            return c;
    throw Refusal{workspace::WrongPeriodMessage + QStringLiteral(" ") + given, 1};
}

void print(const ArrayGrid& grid, QTextStream& out)
{
    QStringList titles;
    for (const ArrayColumn& c : grid.columns)
        titles << QString(c.title).replace(QLatin1Char('|'), QLatin1Char(' ')).simplified();
    out << titles.join(QLatin1Char('\t')) << "\n";
    for (const QStringList& row : grid.rows)
        out << row.join(QLatin1Char('\t')) << "\n";
}

// The field of a column given by its number or its name.
ColumnEntry columnOf(db::Database& db, int table, int year, const QString& column)
{
    for (const ColumnEntry& c : columnList(db, table, year))
        if (QString::number(c.number) == column || c.field.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    throw Refusal{QStringLiteral("В таблице нет графы %1.").arg(column), 1};
}

void writeChart(const ChartData& chart, const QString& path)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(svgText(chart).toUtf8()) < 0 || !f.commit())
        throw Refusal{QStringLiteral("Не удалось записать файл диаграммы: ") + path, 1};
}

int arrayCommand(const Args& a, QTextStream& out, QTextStream& err)
{
    try {
        // positional[0] is the array kind and positional[1] is the database path.
        const QString kind = a.positional[0];
        static const QStringList kinds{QStringLiteral("row"), QStringLiteral("column"), QStringLiteral("analytic"),
                                       QStringLiteral("time"), QStringLiteral("territory-time")};
        if (!kinds.contains(kind))
            throw Refusal{QStringLiteral("Вид массива: row, column, analytic, time или territory-time.")};
        // The time kinds take no period. The row is required for row and analytic. The column is
        // required for column, analytic and territory-time.
        const bool timeKind = kind == QStringLiteral("time") || kind == QStringLiteral("territory-time");
        const int table = number(a, QStringLiteral("table"));
        const QString lpu = required(a, QStringLiteral("lpu"));
        const QString periodGiven = timeKind ? QString() : required(a, QStringLiteral("period"));
        const int year = number(a, QStringLiteral("year"));
        // number() has already required a positive value; this narrows it to 1990..2099.
        if (year < 1990 || year > 2099)
            throw Refusal{QStringLiteral("Неверный год: %1 (допустимы годы с 1990 по 2099).").arg(year)};
        if (kind == QStringLiteral("row") || kind == QStringLiteral("analytic"))
            required(a, QStringLiteral("row"));
        if (kind != QStringLiteral("row") && kind != QStringLiteral("time"))
            required(a, QStringLiteral("column"));
        // A document instead of the text: --out names the file, --format
        // (or the file's extension) its kind.
        const QString outFile = a.option(QStringLiteral("out"));
        std::optional<ArrayFormat> format;
        if (!outFile.isEmpty()) {
            // The format defaults to the output file's suffix, so "--out report.ods" without
            // --format writes ods.
            const QString formatName = a.option(QStringLiteral("format"), QFileInfo(outFile).suffix());
            format = arrayFormatByName(formatName);
            if (!format)
                throw Refusal{QStringLiteral("Неизвестный формат документа: %1 (допустимы xlsx, ods, docx, odt, html).")
                                  .arg(formatName)};
            if (db::namesDatabase(a.positional[1], outFile))
                throw Refusal{db::DatabaseTargetText.arg(outFile), 1};
        } else if (!a.option(QStringLiteral("format")).isEmpty()) {
            throw Refusal{QStringLiteral("Ключ --format задается вместе с ключом --out.")};
        }
        // The chart is allowed only for analytic, time and territory-time, and this is checked
        // before connecting.
        const QString chartPath = a.option(QStringLiteral("chart")).trimmed();
        if (!chartPath.isEmpty() && (kind == QStringLiteral("row") || kind == QStringLiteral("column")))
            throw Refusal{QStringLiteral("Диаграмма (--chart) строится для массивов analytic, time и territory-time.")};
        if (!chartPath.isEmpty() && db::namesDatabase(a.positional[1], chartPath))
            throw Refusal{db::DatabaseTargetText.arg(chartPath), 1};

        db::ConnectionParams p;
        p.database = a.positional[1];
        p.password = batch::serverPassword();
        // File existence is checked only for a path that is not a server path.
        if (!db::isServerPath(p.database) && !QFileInfo::exists(p.database))
            throw Refusal{QStringLiteral("Файл базы данных не найден: ") + p.database, 1};
        auto db = db::Database::connect(p);
        const db::StartupSettings startup = db::SettingsStore(*db).startup();
        const ArraySettings settings = ArraySettings::from(startup);
        StreamPrompter prompter(err);
        NullProgress progress;

        workspace::PeriodClass periodicity = workspace::PeriodClass::Unknown;
        const ArraySource source = sourceOf(*db, table, a.has(QStringLiteral("group")), &periodicity);
        const QString periodText =
            timeKind ? QString() : periodEntry(periodGiven, periodicity, settings.quarterMonthNames);
        // The row defaults to "1" and is left-padded with zeros to three characters: "7" becomes
        // "007" and "12" becomes "012". A longer value is kept whole.
        const QString rowGiven = a.option(QStringLiteral("row"), QStringLiteral("1")).trimmed().rightJustified(3, QLatin1Char('0'));

        BuildOutcome outcome;
        std::optional<ChartData> chart;
        if (kind == QStringLiteral("row")) {
            RowArrayRequest r;
            r.source = source;
            r.territory = lpu;
            r.periodText = periodText;
            r.periodicity = periodicity;
            r.year = year;
            r.row = rowGiven;
            // A row array takes every column the table has for that year.
            for (const ColumnEntry& c : columnList(*db, table, year))
                r.columns.push_back(c.number);
            RowArray array(*db, prompter, settings);
            outcome = array.build(r, progress);
            array.release();
        } else if (kind == QStringLiteral("column")) {
            ColumnArrayRequest r;
            r.source = source;
            r.territory = lpu;
            r.periodText = periodText;
            r.periodicity = periodicity;
            r.year = year;
            const ColumnEntry c = columnOf(*db, table, year, a.option(QStringLiteral("column")).trimmed());
            r.field = c.field;
            r.columnCaption = c.shownCaption();
            // A column array takes every row of the table for that year.
            r.rows = rowList(*db, table, year, prompter);
            ColumnArray array(*db, settings);
            outcome = array.build(r, progress);
            array.release();
        } else if (kind == QStringLiteral("analytic")) {
            AnalyticRequest r;
            r.source = source;
            r.territory = lpu;
            r.periodText = periodText;
            r.periodicity = periodicity;
            r.year = year;
            r.row = rowGiven;
            r.field = columnOf(*db, table, year, a.option(QStringLiteral("column")).trimmed()).field;
            r.federal = a.has(QStringLiteral("rf"));
            r.federationCode = startup.kodRF;
            AnalyticTable array(*db, prompter, settings);
            const AnalyticOutcome o = array.build(r, progress);
            // Cancellation ends with status 1 and prints nothing, before the refusal check.
            if (o.cancelled)
                return 1;
            outcome = o;
            // A chart is made only when the build started. Its label follows o.federal in the same
            // way as the window's reference name, and an empty reference gives no line.
            if (o.started())
                chart = analyticChart(o.grid, o.valueColumn,
                                      o.reference ? std::optional<double>(o.reference->toDouble()) : std::nullopt,
                                      o.federal ? QStringLiteral("Показатель по РФ")
                                                : QStringLiteral("Показатель по области"));
        } else if (kind == QStringLiteral("time")) {
            RowTimeRequest r;
            r.source = source;
            r.territory = lpu;
            r.year = year;
            r.row = rowGiven;
            for (const ColumnEntry& c : columnList(*db, table, year))
                r.columns.push_back(c.number);
            outcome = TimeArrays(*db, prompter, settings).buildRowTime(r, progress);
            // The time charts are built from the grid regardless of the outcome, but a refused
            // build is thrown below before any chart is written.
            chart = rowTimeChart(outcome.grid);
        } else {
            TerritoryTimeRequest r;
            r.source = source;
            r.territory = lpu;
            r.year = year;
            r.periodicity = periodicity;
            r.row = rowGiven;
            r.field = columnOf(*db, table, year, a.option(QStringLiteral("column")).trimmed()).field;
            r.mean = a.has(QStringLiteral("mean"));
            outcome = TimeArrays(*db, prompter, settings).buildTerritoryTime(r, progress);
            chart = territoryTimeChart(outcome.grid);
        }
        // The refusal is checked before anything is written, so a failed build leaves no chart or
        // document behind.
        if (!outcome.started())
            throw Refusal{outcome.refusal, 1};
        if (!chartPath.isEmpty() && chart)
            writeChart(*chart, chartPath);
        if (!format) {
            print(outcome.grid, out);
            return 0;
        }
        ArrayDocumentOptions options;
        // Only the column kind is written as a column document; every other kind is written as a
        // row document, untransposed.
        options.kind = kind == QStringLiteral("column") ? ArrayKind::Column : ArrayKind::Row;
        options.showNstr = settings.showRowNumbers;
        options.transpose = false;
        // Existence is checked before writing so that the replaced-file note can follow the
        // success line.
        const bool existed = QFileInfo::exists(outFile);
        try {
            writeArrayDocument(outcome.grid, *format, outFile, options);
        } catch (const documents::DocumentError& e) {
            throw Refusal{e.message(), 1};
        }
        out << "Записан документ " << outFile << ", строк: " << outcome.grid.rows.size() << "\n";
        if (existed)
            out << db::ReplacedFileText.arg(outFile) << "\n";
        return 0;
    } catch (const Refusal& r) {
        err << r.text << "\n";
        return r.status;
    }
}

} // namespace

void addArrayCommands(batch::Registry& registry)
{
    // The entry lists the usage text, the options that take values, and the flags group, rf and
    // mean; arrayCommand reads two positional arguments.
    registry[QStringLiteral("array")] = {
        QStringLiteral("array row|column|analytic|time|territory-time DB --table N --lpu КОД --period ПЕРИОД --year ГОД "
                       "--row СТРОКА --column ГРАФА [--group] [--rf] [--mean] [--format xlsx|ods|docx|odt|html --out "
                       "ФАЙЛ] [--chart ФАЙЛ.svg]   аналитический массив (текст с табуляциями или документ)"),
        {QStringLiteral("table"), QStringLiteral("lpu"), QStringLiteral("period"), QStringLiteral("year"),
         QStringLiteral("row"), QStringLiteral("column"), QStringLiteral("format"), QStringLiteral("out"),
         QStringLiteral("chart")},
        {QStringLiteral("group"), QStringLiteral("rf"), QStringLiteral("mean")},
        2,
        arrayCommand};
}

} // namespace vexa::arrays
