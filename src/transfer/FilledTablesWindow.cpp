/*
 * A non-modal window that lists the tables of the current theme holding data for the main window's
 * territory, period and year. refresh reads that list through filledTables into list_ and copies
 * each title into the list widget, so row i of the widget is entry i of list_. goToTable passes
 * the chosen entry's table number to the show callback. The placement is restored when the window
 * is built and saved when it closes, both under the form name.
 */
#include "transfer/FilledTablesWindow.h"

#include "common/WindowPlacement.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "transfer/TransferWidgets.h"
#include "workspace/Workbench.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::transfer {

FilledTablesWindow::FilledTablesWindow(workspace::Workbench& bench, std::function<bool(int)> show, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , bench_(bench)
    , show_(std::move(show))
{
    setObjectName(FilledTablesWindowName);
    setWindowTitle(QStringLiteral("Список заполненных таблиц в разрезе периода и территории"));
    // The window is freed when it closes, so closeEvent is the last point at which its placement
    // can be saved.
    setAttribute(Qt::WA_DeleteOnClose);

    parameters_ = new QLabel(this);
    parameters_->setWordWrap(true);
    tableList_ = new QListWidget(this);
    tableList_->setObjectName(QStringLiteral("DBGridEh1"));
    total_ = new QLabel(this);
    auto* refreshButton = new QPushButton(QStringLiteral("Обновить"), this);
    goButton_ = new QPushButton(QStringLiteral("Перейти"), this);
    goButton_->setDefault(true);
    goButton_->setAutoDefault(true);
    auto* close = new QPushButton(QStringLiteral("&Закрыть"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(total_, 1);
    bottom->addWidget(refreshButton);
    bottom->addWidget(goButton_);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(parameters_);
    layout->addWidget(tableList_, 1);
    layout->addLayout(bottom);
    // Gives a starting size of at least 640 by 360 before restorePlacement runs, so the restored
    // placement is applied last.
    resize(qMax(sizeHint().width(), 640), 360);
    restorePlacement(this, bench.state(), FilledTablesWindowName, QSize(550, 150));

    connect(refreshButton, &QPushButton::clicked, this, &FilledTablesWindow::refresh);
    connect(goButton_, &QPushButton::clicked, this, &FilledTablesWindow::goToTable);
    connect(tableList_, &QListWidget::itemDoubleClicked, this, &FilledTablesWindow::goToTable);
    connect(tableList_, &QListWidget::itemActivated, this, &FilledTablesWindow::goToTable);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Fills the list once at opening; after that it is read again only through "Обновить".
    refresh();
}

FilledTablesWindow::~FilledTablesWindow() = default;

void FilledTablesWindow::refresh()
{
    runShowingErrors(bench_, [this] {
        const QString lpu = bench_.territory();
        // newLpuB picks which KODIF column, b1 or b, gives the territory's name.
        const bool fullNames = bench_.settings().startup().newLpuB;
        const QString name = bench_.database().scalarText(
            fullNames ? QStringLiteral("select b1 from kodif where a = ?") : QStringLiteral("select b from kodif where a = ?"),
            {lpu});
        // When the period name has no condition code, the period shows as empty text and the list
        // stays empty.
        const std::optional<QString> period = bench_.periods().conditionCode(bench_.periodName());
        const int year = bench_.year();
        parameters_->setText(QStringLiteral("Параметры: ") + name + QStringLiteral(", ") + period.value_or(QString()).trimmed()
                             + QStringLiteral(", ") + QString::number(year));
        const workspace::TableInfo* table = bench_.table();
        const workspace::ThemeInfo* theme = bench_.theme();
        // The theme comes from the current table if there is one, else from the current theme,
        // else it is empty.
        const QString themeCode = table ? table->theme : theme ? theme->code : QString();
        // Cleared before the read. If filledTables throws, list_ is left empty while the widget
        // still shows the old titles; the bound check in goToTable covers that case.
        list_.clear();
        if (period)
            list_ = filledTables(bench_.database(), themeCode, lpu, *period, year);
        tableList_->clear();
        for (const FilledTable& t : list_)
            tableList_->addItem(t.title);
        // Makes the first table current so "Перейти" works without a click.
        if (!list_.empty())
            tableList_->setCurrentRow(0);
        total_->setText(text::FilledTotal + QString::number(list_.size()));
    });
}

void FilledTablesWindow::goToTable()
{
    const int row = tableList_->currentRow();
    // Returns when nothing is selected, when the widget row has no matching entry in list_, or
    // when no callback was given.
    if (row < 0 || row >= int(list_.size()) || !show_)
        return;
    runShowingErrors(bench_, [&] { show_(list_[std::size_t(row)].ntbl); });
}

void FilledTablesWindow::closeEvent(QCloseEvent* event)
{
    savePlacement(this, bench_.state(), FilledTablesWindowName);
    QWidget::closeEvent(event);
}

} // namespace vexa::transfer
