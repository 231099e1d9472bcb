#include "arrays/ArrayBatch.h"

#include "arrays/ArrayDocuments.h"
#include "arrays/ArrayPeriods.h"
#include "arrays/ColumnArray.h"
#include "arrays/RowArray.h"
#include "arrays/TableLists.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "db/Database.h"
#include "db/OutputTarget.h"
#include "documents/DocumentError.h"
#include "db/Query.h"
#include "db/Settings.h"

#include <QFileInfo>
#include <optional>

namespace vexa::arrays {

namespace {

using batch::Args;

struct Refusal {
    QString text;
    int status = 2;
};

// Messages go to the error stream; a question is answered Yes.
class StreamPrompter final : public Prompter {
public:
    explicit StreamPrompter(QTextStream& err) : err_(err) {}
    void message(const QString&, const QString& text, MessageIcon) override { err_ << text << "\n"; }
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
    const QString v = a.option(option).trimmed();
    if (v.isEmpty())
        throw Refusal{QStringLiteral("Не указан ключ --") + option};
    return v;
}

int number(const Args& a, const QString& option)
{
    bool ok = false;
    const int n = required(a, option).toInt(&ok);
    if (!ok || n <= 0)
        throw Refusal{QStringLiteral("Неверное значение ключа --%1: %2").arg(option, a.option(option))};
    return n;
}

// The table's name and its theme's periodicity.
ArraySource sourceOf(db::Database& db, int table, bool group, workspace::PeriodClass* periodicity)
{
    const QString list = group ? QStringLiteral("tblnames") : QStringLiteral("tblname");
    db::Query q(db, QStringLiteral("select t.b, g.period from ") + list
                        + QStringLiteral(" t left join grpname g on g.a = t.tblname where cast(t.ntbl as integer) = ?"));
    q.execute({table});
    if (!q.next())
        throw Refusal{(group ? QStringLiteral("Сводная таблица %1 не найдена!") : QStringLiteral("Таблица %1 не найдена!"))
                          .arg(table),
                      1};
    *periodicity = workspace::periodClassOf(q.value(1).toString());
    return ArraySource{table, group, q.value(0).toString().trimmed()};
}

// A chooser entry ("Весь год") or the code of one ("год").
QString periodEntry(const QString& given, workspace::PeriodClass periodicity, bool quarterMonthNames)
{
    const QStringList choices = periodChoices(periodicity, quarterMonthNames);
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

int arrayCommand(const Args& a, QTextStream& out, QTextStream& err)
{
    try {
        const QString kind = a.positional[0];
        if (kind != QStringLiteral("row") && kind != QStringLiteral("column"))
            throw Refusal{QStringLiteral("Вид массива: row или column.")};
        const int table = number(a, QStringLiteral("table"));
        const QString lpu = required(a, QStringLiteral("lpu"));
        const QString periodGiven = required(a, QStringLiteral("period"));
        const int year = number(a, QStringLiteral("year"));
        if (year < 1990 || year > 2099)
            throw Refusal{QStringLiteral("Неверный год: %1 (допустимы годы с 1990 по 2099).").arg(year)};
        if (kind == QStringLiteral("row"))
            required(a, QStringLiteral("row"));
        else
            required(a, QStringLiteral("column"));
        // A document instead of the text: --out names the file, --format
        // (or the file's extension) its kind.
        const QString outFile = a.option(QStringLiteral("out"));
        std::optional<ArrayFormat> format;
        if (!outFile.isEmpty()) {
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

        db::ConnectionParams p;
        p.database = a.positional[1];
        p.password = batch::serverPassword();
        if (!db::isServerPath(p.database) && !QFileInfo::exists(p.database))
            throw Refusal{QStringLiteral("Файл базы данных не найден: ") + p.database, 1};
        auto db = db::Database::connect(p);
        const ArraySettings settings = ArraySettings::from(db::SettingsStore(*db).startup());
        StreamPrompter prompter(err);
        NullProgress progress;

        workspace::PeriodClass periodicity = workspace::PeriodClass::Unknown;
        const ArraySource source = sourceOf(*db, table, a.has(QStringLiteral("group")), &periodicity);
        const QString periodText = periodEntry(periodGiven, periodicity, settings.quarterMonthNames);

        BuildOutcome outcome;
        if (kind == QStringLiteral("row")) {
            RowArrayRequest r;
            r.source = source;
            r.territory = lpu;
            r.periodText = periodText;
            r.periodicity = periodicity;
            r.year = year;
            r.row = a.option(QStringLiteral("row")).trimmed().rightJustified(3, QLatin1Char('0'));
            for (const ColumnEntry& c : columnList(*db, table, year))
                r.columns.push_back(c.number);
            RowArray array(*db, prompter, settings);
            outcome = array.build(r, progress);
            array.release();
        } else {
            ColumnArrayRequest r;
            r.source = source;
            r.territory = lpu;
            r.periodText = periodText;
            r.periodicity = periodicity;
            r.year = year;
            const QString column = a.option(QStringLiteral("column")).trimmed();
            for (const ColumnEntry& c : columnList(*db, table, year))
                if (QString::number(c.number) == column || c.field.compare(column, Qt::CaseInsensitive) == 0) {
                    r.field = c.field;
                    r.columnCaption = c.shownCaption();
                    break;
                }
            if (r.field.isEmpty())
                throw Refusal{QStringLiteral("В таблице нет графы %1.").arg(column), 1};
            r.rows = rowList(*db, table, year, prompter);
            ColumnArray array(*db, settings);
            outcome = array.build(r, progress);
            array.release();
        }
        if (!outcome.started())
            throw Refusal{outcome.refusal, 1};
        if (!format) {
            print(outcome.grid, out);
            return 0;
        }
        ArrayDocumentOptions options;
        options.kind = kind == QStringLiteral("row") ? ArrayKind::Row : ArrayKind::Column;
        options.showNstr = settings.showRowNumbers;
        options.transpose = false;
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
    registry[QStringLiteral("array")] = {
        QStringLiteral("array row|column DB --table N --lpu КОД --period ПЕРИОД --year ГОД --row СТРОКА|--column ГРАФА "
                       "[--group] [--format xlsx|ods|docx|odt|html --out ФАЙЛ]   строчный или графный массив "
                       "(текст с табуляциями или документ)"),
        {QStringLiteral("table"), QStringLiteral("lpu"), QStringLiteral("period"), QStringLiteral("year"),
         QStringLiteral("row"), QStringLiteral("column"), QStringLiteral("format"), QStringLiteral("out")},
        {QStringLiteral("group")},
        2,
        arrayCommand};
}

} // namespace vexa::arrays
