/*
 * Builds the controls the exchange windows share. TerritoryPicker reloads its TerritoryList
 * whenever either box toggles, refills the grid with signals blocked, puts back the previous
 * territory by its A code and then emits currentChanged once. Each grid row keeps the territory's
 * A in the name item's UserRole, and current() resolves it through the list. RunProgress mirrors
 * Progress onto a QProgressBar and lets the event loop run at most every 30 ms while it is polled.
 */
#include "exchange/ExchangeWidgets.h"

#include "common/Launcher.h"
#include "common/Prompter.h"
#include "db/Database.h"
#include "db/Query.h"
#include "exchange/ExchangeFormat.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vexa::exchange {

TerritoryPicker::TerritoryPicker(db::Database& db, bool longNames, QWidget* parent)
    : QWidget(parent)
    , db_(db)
    , longNames_(longNames)
{
    grid_ = new QTableWidget(this);
    grid_->setColumnCount(2);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Территория"), QStringLiteral("C")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    alphabeticBox_ = new QCheckBox(QStringLiteral("По алфавиту"), this);
    showInstitutionsBox_ = new QCheckBox(QStringLiteral("Показывать учреждения в списке"), this);
    // The boxes are connected only after this, so setting the default does not trigger a reload
    // before the one at the end of the constructor.
    showInstitutionsBox_->setChecked(true);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(alphabeticBox_);
    boxes->addWidget(showInstitutionsBox_);
    boxes->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    layout->addLayout(boxes);

    connect(alphabeticBox_, &QCheckBox::toggled, this, &TerritoryPicker::reload);
    connect(showInstitutionsBox_, &QCheckBox::toggled, this, &TerritoryPicker::reload);
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { emit currentChanged(); });
    reload();
}

void TerritoryPicker::reload()
{
    // Read before load, because current() looks up list_, which the load replaces.
    const Territory* before = current();
    const QString code = before ? before->a : QString();
    // The composition filter needs the whole list for the expansion of codes;
    // the grid shows the filtered rows.
    list_.load(db_, false, alphabeticBox_->isChecked(), longNames_);
    // Without blocking, every setItem and row change would emit currentChanged; the single emit at
    // the end replaces them.
    QSignalBlocker block(grid_);
    grid_->clearContents();
    int rows = 0;
    // The grid is sized for every row first and trimmed to the rows actually filled afterwards.
    grid_->setRowCount(int(list_.all().size()));
    for (size_t i = 0; i < list_.all().size(); ++i) {
        const Territory& t = list_.all()[i];
        if (!showInstitutionsBox_->isChecked() && !t.consolidated())
            continue;
        auto* name = new QTableWidgetItem(t.name(longNames_));
        // The row carries A, the data-row code, not the C shown in the second column.
        name->setData(Qt::UserRole, t.a);
        grid_->setItem(rows, 0, name);
        grid_->setItem(rows, 1, new QTableWidgetItem(t.c));
        ++rows;
    }
    grid_->setRowCount(rows);
    // When the earlier territory is filtered out or gone, setCurrent falls back to the first row.
    setCurrent(code);
    emit currentChanged();
}

const Territory* TerritoryPicker::current() const
{
    const int row = grid_->currentRow();
    // A row without an item in column 0 counts as no current territory.
    if (row < 0 || !grid_->item(row, 0))
        return nullptr;
    return list_.byCode(grid_->item(row, 0)->data(Qt::UserRole).toString());
}

void TerritoryPicker::setCurrent(const QString& code)
{
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, 0) && grid_->item(r, 0)->data(Qt::UserRole).toString() == code) {
            grid_->setCurrentCell(r, 0);
            return;
        }
    // Only when no row is current does the first row become current; an empty grid stays without
    // one.
    if (grid_->rowCount() > 0 && grid_->currentRow() < 0)
        grid_->setCurrentCell(0, 0);
}

FolderEdit::FolderEdit(Prompter* prompter, const QString& title, QWidget* parent)
    : QWidget(parent)
    , prompter_(prompter)
{
    lineEdit_ = new QLineEdit(this);
    browseButton_ = new QPushButton(QStringLiteral("..."), this);
    browseButton_->setFixedWidth(32);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lineEdit_);
    layout->addWidget(browseButton_);
    connect(lineEdit_, &QLineEdit::textChanged, this, [this] { emit folderChanged(); });
    // prompter_ is read at click time, so a prompter set later through setPrompter is used; a
    // cancelled dialog leaves the text as it was.
    connect(browseButton_, &QPushButton::clicked, this, [this, title] {
        if (!prompter_)
            return;
        if (const auto chosen = prompter_->chooseFolder(title, folder()))
            setFolder(*chosen);
    });
}

QString FolderEdit::folder() const
{
    // Surrounding blanks are not part of the folder.
    return lineEdit_->text().trimmed();
}

void FolderEdit::setFolder(const QString& folder)
{
    lineEdit_->setText(folder);
}

void AllTablesBox::nextCheckState()
{
    // From the grayed state a click goes to checked, so a click never reaches the partial state.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

RunProgress::RunProgress(QProgressBar* gauge)
    : gauge_(gauge)
{
    last_.start();
}

void RunProgress::setMaximum(int maximum)
{
    Progress::setMaximum(maximum);
    // A maximum of at least 1 keeps a zero-length run from putting the bar into its busy display.
    if (gauge_)
        gauge_->setMaximum(std::max(maximum, 1));
}

void RunProgress::setPosition(int position)
{
    Progress::setPosition(position);
    // The bar only changes when the position differs, and it is clamped to the bar's maximum.
    if (gauge_ && gauge_->value() != position)
        gauge_->setValue(std::min(position, gauge_->maximum()));
}

bool RunProgress::isStopRequested()
{
    // Pending events, such as a stop click, are handled for up to 30 ms before stop_ is read.
    if (last_.elapsed() >= 30) {
        QApplication::processEvents(QEventLoop::AllEvents, 30);
        last_.restart();
    }
    return stop_;
}

void openJournal(Launcher& launcher, Prompter& prompter, const QString& path)
{
    // A missing journal is reported instead of asking the editor to open it.
    if (!QFileInfo::exists(path)) {
        prompter.message(caption::Error, journalMissingText(path), MessageIcon::Error);
        return;
    }
    const LaunchResult r = launcher.openInEditor(path);
    if (!r.ok())
        prompter.message(caption::Error, r.message(), MessageIcon::Error);
}

QStringList periodNames(db::Database& db)
{
    QStringList names;
    db::Query q(db, QStringLiteral("select b from period order by pos"));
    q.execute();
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace vexa::exchange
