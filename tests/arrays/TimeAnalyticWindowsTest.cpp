// The analytic table and the two time arrays on the main window of a demo
// database: a build, its stop, the chart beside the grid (its series are the
// grid's values and follow the selection), the chart's files and the
// documents; the indicator commands of the analytic table.

#include "app/MainWindowFixture.h"
#include "arrays/AnalyticTableWindow.h"
#include "arrays/ArrayChartWidget.h"
#include "arrays/IndicatorPage.h"
#include "arrays/TimeArrayWindows.h"
#include "db/Database.h"
#include "workspace/AccessRights.h"
#include "workspace/Workbench.h"

#include <QBarSeries>
#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QFile>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::arrays;

namespace {

// Edits the tables listed only.
class EditRights final : public workspace::AccessRights {
public:
    // Every table may be viewed. Only mayEdit differs between tables, because the require methods
    // never refuse.
    explicit EditRights(std::set<int> editable) : editable_(std::move(editable)) {}
    bool mayView(int) const override { return true; }
    bool mayEdit(int ntbl) const override { return editable_.count(ntbl) > 0; }
    void requireView(int) const override {}
    void requireEdit(int) const override {}
    bool isAdministrator() const override { return false; }

private:
    std::set<int> editable_;
};

class TimeAnalyticWindows : public test::MainWindowFixture {
protected:
    // An early return on a fatal failure of the base setup keeps the window calls from running on
    // a missing main window.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        openWindow();
        ASSERT_TRUE(w->showTable(2));
    }
    // EXPECT_NE is non-fatal: a missing child reports its name and the method returns null.
    template <class T>
    T* child(QWidget* window, const char* name)
    {
        T* c = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // The enabled state of btnToHtml serves as the sign that the window's documents are available.
    static bool documentsOn(QWidget* window)
    {
        return window->findChild<QPushButton*>(QStringLiteral("btnToHtml"))->isEnabled();
    }
    // The line series drawn, by name, as their points' values over the categories.
    static std::map<QString, std::vector<std::optional<double>>> drawnLines(const ArrayChartWidget& chart)
    {
        std::map<QString, std::vector<std::optional<double>>> lines;
        for (QAbstractSeries* s : chart.qchart()->series()) {
            auto* line = qobject_cast<QLineSeries*>(s);
            if (!line || line->objectName() == QStringLiteral("reference"))
                continue;
            std::vector<std::optional<double>> values(size_t(chart.chart().categories.size()));
            for (const QPointF& p : line->points())
                values[size_t(p.x())] = p.y();
            lines[line->name()] = values;
        }
        return lines;
    }
    // The chart's lines are the grid's cells: `valueOf(series, category)`.
    template <class F>
    static void expectLinesOfGrid(const ArrayChartWidget& chart, int seriesCount, int categoryCount, F valueOf)
    {
        const auto lines = drawnLines(chart);
        ASSERT_EQ(int(lines.size()), seriesCount);
        ASSERT_EQ(chart.chart().categories.size(), categoryCount);
        int s = 0;
        for (const ChartSeries& series : chart.chart().series) {
            ASSERT_TRUE(lines.count(series.name)) << series.name.toStdString();
            for (int c = 0; c < categoryCount; ++c) {
                const std::optional<double> cell = cellValue(valueOf(s, c));
                EXPECT_EQ(lines.at(series.name)[size_t(c)], cell) << s << "," << c;
            }
            ++s;
        }
    }
};

} // namespace

TEST_F(TimeAnalyticWindows, RowTimeArrayDrawsAColumnPerLineOverThePeriods)
{
    RowTimeArrayWindow window(w->workbench(), ArrayScope::Current, {}, w.get());
    window.show();
    EXPECT_EQ(window.objectName(), RowTimeArrayWindowName);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Формирование строчного временного массива"));
    auto* columns = child<QListWidget>(&window, "lb1");
    ASSERT_GT(child<QComboBox>(&window, "CB1")->count(), 1);
    ASSERT_GT(columns->count(), 1);
    child<QSpinBox>(&window, "eGodPo")->setValue(2025);
    ASSERT_TRUE(window.chooseTerritory(QStringLiteral("170201")));
    ASSERT_NE(window.chart(), nullptr);
    // The chart exists before any build but holds no data.
    EXPECT_TRUE(window.chart()->chart().isEmpty()) << "nothing built yet";
    window.build();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    const ArrayGrid& grid = window.result();
    ASSERT_GE(grid.rows.size(), 1u) << prompter.transcript().join("; ").toStdString();
    EXPECT_EQ(grid.heading.year, 2025);
    EXPECT_TRUE(documentsOn(&window));

    // A line per numeric column, a point per period, the grid's values.
    std::vector<int> numeric;
    // A column counts as numeric when its decimals are zero or more; each numeric column becomes
    // one line.
    for (int c = 0; c < int(grid.columns.size()); ++c)
        if (grid.columns[size_t(c)].decimals >= 0)
            numeric.push_back(c);
    ASSERT_FALSE(numeric.empty());
    // The categories are the grid rows (periods), and line s at category c is the cell in row c,
    // column numeric[s].
    expectLinesOfGrid(*window.chart(), int(numeric.size()), int(grid.rows.size()),
                      [&](int s, int c) { return grid.rows[size_t(c)].value(numeric[size_t(s)]); });

    // The selected periods only; all again when the selection goes.
    window.selectRows({0});
    expectLinesOfGrid(*window.chart(), int(numeric.size()), 1,
                      [&](int s, int) { return grid.rows[0].value(numeric[size_t(s)]); });
    window.selectRows({});
    EXPECT_EQ(window.chart()->chart().categories.size(), int(grid.rows.size()));
}

TEST_F(TimeAnalyticWindows, TerritoryTimeArrayDrawsAMemberPerLineAndSavesThePicture)
{
    TerritoryTimeArrayWindow window(w->workbench(), ArrayScope::Current, {}, w.get());
    window.show();
    EXPECT_EQ(window.objectName(), TerritoryTimeArrayWindowName);
    auto* column = child<QComboBox>(&window, "cb2");
    ASSERT_GT(column->count(), 0);
    child<QSpinBox>(&window, "eGodPo")->setValue(2025);
    ASSERT_TRUE(window.chooseTerritory(QStringLiteral("010200")));

    // A stop asked before the first member: the message, no documents.
    QTimer::singleShot(0, &window, [&] { child<QPushButton>(&window, "btnClose")->click(); });
    window.build();
    EXPECT_EQ(prompter.messages(), QStringList{BuildStoppedText});
    EXPECT_FALSE(documentsOn(&window));
    prompter.clear();

    window.build();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_TRUE(prompter.shown().empty()) << prompter.transcript().join("; ").toStdString();
    const ArrayGrid& grid = window.result();
    ASSERT_GE(grid.rows.size(), 2u);
    EXPECT_TRUE(documentsOn(&window));
    // The first column names the territory and the last is "Итого", so the periods are the columns
    // between them, at c + 1.
    const int periods = int(grid.columns.size()) - 2; // "Территории" ... "Итого"
    ASSERT_GT(periods, 0);
    expectLinesOfGrid(*window.chart(), int(grid.rows.size()), periods,
                      [&](int s, int c) { return grid.rows[size_t(s)].value(c + 1); });

    // One member selected: its line alone.
    window.selectRows({1});
    expectLinesOfGrid(*window.chart(), 1, periods, [&](int, int c) { return grid.rows[1].value(c + 1); });
    EXPECT_EQ(window.chart()->chart().series[0].name, grid.rows[1].value(0));

    // The picture as SVG and as PNG, through the save dialog.
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray start;
    } files[] = {{"trend.svg", "<?xml"}, {"trend.png", "\x89PNG"}};
    for (const auto& f : files) {
        const QString path = dir.filePath(QString::fromLatin1(f.name));
        prompter.chooseFile(path);
        QTest::mouseClick(child<QPushButton>(&window, "btnSaveChart"), Qt::LeftButton);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.name;
        EXPECT_TRUE(file.read(f.start.size()) == f.start) << f.name;
    }
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.transcript().join("; ").toStdString();
}

TEST_F(TimeAnalyticWindows, AnalyticTableComparesTheRegionAndKeepsItsIndicator)
{
    AnalyticTableWindow window(w->workbench(), ArrayScope::Current, {}, w.get());
    window.show();
    EXPECT_EQ(window.objectName(), AnalyticTableWindowName);
    auto* period = child<QComboBox>(&window, "ComboBox1");
    period->setCurrentIndex(period->findText(QStringLiteral("I квартал")));
    child<QSpinBox>(&window, "RxSEdit1")->setValue(2025);
    ASSERT_TRUE(window.chooseTerritory(QStringLiteral("170598")));
    // The demo keeps no indicator, so append starts enabled and delete disabled.
    ASSERT_FALSE(window.indicator().indicator) << "the demo keeps no indicator";
    EXPECT_TRUE(child<QPushButton>(&window, "btnAppend")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&window, "btnDel")->isEnabled());

    // The region without an indicator: whether to list the institutions.
    prompter.answer(Answer::No);
    window.build();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    const ArrayGrid& grid = window.result();
    ASSERT_GE(grid.rows.size(), 2u) << prompter.transcript().join("; ").toStdString();
    EXPECT_TRUE(documentsOn(&window));

    // A bar per grid row at its value, the reference as a line.
    const ArrayChartWidget& chart = *window.chart();
    ASSERT_EQ(chart.chart().categories.size(), int(grid.rows.size()));
    auto* bars = qobject_cast<QBarSeries*>(chart.qchart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 1);
    for (int r = 0; r < int(grid.rows.size()); ++r) {
        const std::optional<double> cell = chart.chart().series[0].values[size_t(r)];
        // Each bar equals the series value of its grid row, and an empty value is drawn as 0.
        EXPECT_EQ(bars->barSets()[0]->at(r), cell.value_or(0)) << r;
    }
    window.selectRows({0, 1});
    // Selecting rows narrows the categories to those rows' first cells, in the order selected.
    EXPECT_EQ(window.chart()->chart().categories, (QStringList{grid.rows[0].value(0), grid.rows[1].value(0)}));

    // "Добавить в список" keeps the region's value; "Удалить" asks first.
    prompter.clear();
    window.appendIndicator();
    ASSERT_TRUE(window.indicator().indicator) << prompter.transcript().join("; ").toStdString();
    EXPECT_FALSE(child<QPushButton>(&window, "btnAppend")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(&window, "btnDel")->isEnabled());
    // Cancel keeps the indicator and Ok removes it. Both removals ask, so two prompts are shown
    // since the clear, and pending 0 means both scripted answers were used.
    prompter.answer(Answer::Cancel);
    window.removeIndicator();
    EXPECT_TRUE(window.indicator().indicator) << "cancelled";
    prompter.answer(Answer::Ok);
    window.removeIndicator();
    EXPECT_FALSE(window.indicator().indicator);
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_EQ(prompter.shown()[1].caption, caption::Deletion);
    EXPECT_EQ(prompter.shown()[1].text, DeleteIndicatorQuestion);
    EXPECT_EQ(prompter.pending(), 0u);
}

TEST_F(TimeAnalyticWindows, IndicatorPageListsByNameShowsTheCurrentOneAndRefusesWithoutTheEditRight)
{
    db::Database& db = w->workbench().database();
    EditRights rights({2});
    IndicatorStore store(db, rights);
    const struct {
        const char* name;
        int table;
        const char* row;
    } kept[] = {{"Коек / на конец", 2, "001"}, {"Врачей / всего", 2, "002"}, {"Аптек / всего", 1, "001"}};
    std::vector<int> ids;
    for (const auto& k : kept) {
        Indicator i;
        i.name = QString::fromUtf8(k.name);
        i.table = k.table;
        i.tableName = QStringLiteral("Таблица");
        i.territory = QStringLiteral("170598");
        i.period = QStringLiteral("I");
        i.year = 2025;
        i.row = QString::fromLatin1(k.row);
        i.rowCaption = QStringLiteral("Всего (%1)").arg(QString::fromLatin1(k.row));
        i.field = QStringLiteral("N1");
        i.columnCaption = QStringLiteral("Коек");
        // Decimal(12345, 2) is 123.45, the text expected in column 3.
        i.region = db::Decimal(12345, 2);
        // The third needs the edit right on table 1: written with another store.
        EditRights all({1, 2});
        IndicatorStore writer(db, all);
        ASSERT_TRUE(writer.append(i).isEmpty());
        ids.push_back(i.id);
    }

    IndicatorPage page(db, rights, prompter, w->workbench().state(), false);
    QTableWidget* grid = page.grid();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Коек / на конец")) << "stored order";
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("123.45"));
    EXPECT_FALSE(grid->item(0, 1)->flags() & Qt::ItemIsEditable) << "the period is shown only";
    // Sorting by name puts "Аптек / всего" first, while the current indicator stays the same.
    page.alphabeticBox()->setChecked(true);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Аптек / всего"));
    EXPECT_EQ(page.current()->id, ids[0]) << "the current one stays current";

    // The current indicator's table, territory, row and column.
    ASSERT_TRUE(page.makeCurrent(ids[1]));
    EXPECT_EQ(page.tableLabel()->text(), QStringLiteral("2 Таблица"));
    EXPECT_EQ(page.territoryLabel()->text(), QStringLiteral("Зелмская область"));
    EXPECT_EQ(page.rowLabel()->text(), QStringLiteral("Всего (002)"));
    EXPECT_EQ(page.columnLabel()->text(), QStringLiteral("Коек"));

    // Edits: written at once on a table the user edits; refused and undone on another.
    const int row = grid->currentRow();
    // Column 4 takes "99,5" with a decimal comma and writes it to the store at once, as federation
    // 99.50.
    grid->item(row, 4)->setText(QStringLiteral("99,5"));
    EXPECT_TRUE(prompter.shown().empty()) << prompter.transcript().join("; ").toStdString();
    EXPECT_EQ(store.byId(ids[1])->federation->toString(), "99.50");
    ASSERT_TRUE(page.makeCurrent(ids[2]));
    // The indicator on table 1 may not be edited with these rights: the edit is refused with table
    // 1 in the message, and the name is restored in the grid and in the store.
    EXPECT_FALSE(page.edit(grid->currentRow(), 0, QStringLiteral("Другое")));
    EXPECT_EQ(prompter.messages(), QStringList{IndicatorRightText.arg(1)});
    EXPECT_EQ(grid->item(grid->currentRow(), 0)->text(), QStringLiteral("Аптек / всего"));
    EXPECT_EQ(store.byId(ids[2])->name, QStringLiteral("Аптек / всего"));
    prompter.clear();
    // Text that is not a number in the value column is refused, and the text is named in the
    // message.
    EXPECT_FALSE(page.edit(grid->currentRow(), 3, QStringLiteral("много")));
    EXPECT_EQ(prompter.messages(), QStringList{WrongIndicatorValueText.arg(QStringLiteral("много"))});
}

TEST_F(TimeAnalyticWindows, SettingsWindowShowsTheIndicatorPageAloneOrAfterItsOwnTabs)
{
    workspace::Workbench& bench = w->workbench();
    // PageOnly shows the indicator tab alone. Full shows the dialog's own tabs first and the
    // indicator tab last.
    for (settings::ConfigMode mode : {settings::ConfigMode::PageOnly, settings::ConfigMode::Full}) {
        settings::ConfigContext context{bench.database(), bench.settings(), bench.prompter(), bench.state(),
                                        bench.catalog(), QString(), 2, 2025, false, {}};
        context.pages = {indicatorConfigPage(bench)};
        settings::SettingsDialog dialog(context, mode, w.get());
        const QStringList tabs = dialog.visibleTabs();
        if (mode == settings::ConfigMode::PageOnly) {
            EXPECT_EQ(tabs, QStringList{IndicatorPageCaption});
        } else {
            ASSERT_GT(tabs.size(), 1);
            EXPECT_EQ(tabs.back(), IndicatorPageCaption);
        }
        // reject closes each dialog before the next mode builds its own.
        dialog.reject();
    }
}
