/*
 * Builds the settings window: general options, view options, the default territory, consolidation
 * units, the control and autocalc condition pages, and any pages added by the caller. Values are
 * loaded once in the constructor. Most options are written in one batch when the window closes
 * (writeSettings from done). The code boxes, territory renames and deletions, the generator, the
 * period names and LPUDefa are written as soon as the user acts. The flag filling_ keeps change
 * handlers quiet while the code itself fills widgets. Every database action runs through attempt,
 * which shows a ConditionError or a DbError as a message and returns whether the work succeeded.
 */
#include "settings/SettingsDialog.h"

#include "common/BusyCursor.h"
#include "common/Prompter.h"
#include "common/ToolIcons.h"
#include "common/WindowPlacement.h"
#include "common/WindowState.h"
#include "consolidation/NewUnitDialog.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Settings.h"
#include "settings/ConditionPage.h"
#include "settings/ConditionStore.h"
#include "settings/Generator.h"
#include "settings/TerritoryReference.h"
#include "workspace/Periods.h"

#include <algorithm>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexa::settings {

namespace {

const QString TabCommon = QStringLiteral("Общие");
const QString TabView = QStringLiteral("Вид");
const QString TabTerritory = QStringLiteral("Территория");
const QString TabSvod = QStringLiteral("Своды");
const QString TabControl = QStringLiteral("Условия контроля");
const QString TabCalc = QStringLiteral("Условия подсчета");
// Keys under which the window state keeps the sort box and the active tab, only in Full mode.
const QString KeptSort = QStringLiteral("cbSort.Checked");
const QString KeptPage = QStringLiteral("PageControl1.ActivePage");
// Captions of the generator button: the locked box offers to change the value, the unlocked one
// offers to set it.
const QString LockedCaption = QStringLiteral("Изменить");
const QString UnlockedCaption = QStringLiteral("Установить");

// The settings store keeps flags as "Y"/"N".
QString yn(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

// The colours of the colour box; numbers as the settings store them (0x00BBGGRR).
struct NamedColour {
    const char* name;
    int number;
};
const NamedColour Colours[] = {
    {"Черный", 0x000000},         {"Темно-красный", 0x000080}, {"Зеленый", 0x008000},
    {"Оливковый", 0x008080},      {"Темно-синий", 0x800000},   {"Фиолетовый", 0x800080},
    {"Сине-зеленый", 0x808000},   {"Серый", 0x808080},         {"Серебристый", 0xC0C0C0},
    {"Красный", 0x0000FF},        {"Салатовый", 0x00FF00},     {"Желтый", 0x00FFFF},
    {"Синий", 0xFF0000},          {"Малиновый", 0xFF00FF},     {"Голубой", 0xFFFF00},
    {"Белый", 0xFFFFFF},          {"Светло-зеленый", 0xC0DCC0}, {"Небесно-голубой", 0xF0CAA6},
    {"Кремовый", 0xF0FBFF},       {"Средне-серый", 0xA4A0A0},
};

// The stored number has red in its low byte. For example, 0x123456 gives QColor(0x56, 0x34, 0x12).
QIcon swatch(int number)
{
    QPixmap p(16, 12);
    p.fill(QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF));
    return QIcon(p);
}

// Grids start read-only. The constructor turns editing on for administrators once all grids exist.
QTableWidget* makeGrid(const QStringList& headers, QWidget* parent)
{
    auto* g = new QTableWidget(0, int(headers.size()), parent);
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return g;
}

// The code and composition columns never edit. renamed() reacts to column 0 only.
QTableWidgetItem* readOnlyCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// Yields null when the group has no button with that id.
QRadioButton* radio(QButtonGroup* group, int index)
{
    return qobject_cast<QRadioButton*>(group->button(index));
}

} // namespace

SettingsDialog::SettingsDialog(ConfigContext context, ConfigMode mode, QWidget* parent)
    : QDialog(parent), ctx_(std::move(context)), mode_(mode),
      reference_(std::make_unique<TerritoryReference>(ctx_.db, ctx_.administrator))
{
    // Construction runs several database queries, so the busy cursor stays up until the
    // constructor returns.
    BusyCursor busy;
    setObjectName(SettingsDialogName);
    setWindowTitle(ConfigCaption);
    // Stays true for the whole construction, so viewChanged, periodNamesChanged, institutionMoved
    // and renamed ignore the initial filling. It is cleared only once everything is loaded.
    filling_ = true;
    // The grids and code boxes use the NewLpuB value in force when the window opened. Toggling the
    // box on the common tab is only saved at close.
    fullNames_ = ctx_.settings.startup().newLpuB;

    auto* outer = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(pages_, 1);
    commonPage_ = new QWidget;
    commonPage_->setObjectName(QStringLiteral("tsCommon"));
    viewPage_ = new QWidget;
    viewPage_->setObjectName(QStringLiteral("tsView"));
    territoryPage_ = new QWidget;
    territoryPage_->setObjectName(QStringLiteral("tsTerritory"));
    unitsPage_ = new QWidget;
    unitsPage_->setObjectName(QStringLiteral("tsSvod"));
    buildCommon(commonPage_);
    buildView(viewPage_);
    buildTerritory(territoryPage_);
    buildUnits(unitsPage_);
    // Both condition pages get the current theme and year, so their checks compile texts for the
    // context the user works in.
    controlPage_ = new ConditionPage(ctx_.db, ConditionKind::Control, ctx_.administrator, ctx_.prompter, ctx_.catalog,
                                     ctx_.themeCode, ctx_.year);
    calcPage_ = new ConditionPage(ctx_.db, ConditionKind::Autocalc, ctx_.administrator, ctx_.prompter, ctx_.catalog,
                                  ctx_.themeCode, ctx_.year);
    pages_->addTab(commonPage_, TabCommon);
    pages_->addTab(viewPage_, TabView);
    pages_->addTab(territoryPage_, TabTerritory);
    pages_->addTab(unitsPage_, TabSvod);
    pages_->addTab(controlPage_, TabControl);
    pages_->addTab(calcPage_, TabCalc);
    // Extra pages are created without a parent; addTab reparents them to the tab widget.
    for (const ConfigPage& p : ctx_.pages)
        pages_->addTab(p.make(nullptr), p.caption);

    auto* bottom = new QHBoxLayout;
    alphabeticBox_ = new QCheckBox(QStringLiteral("По алфавиту"), this);
    alphabeticBox_->setObjectName(QStringLiteral("cbSort"));
    closeButton_ = new QPushButton(QStringLiteral("&Закрыть"), this);
    closeButton_->setAutoDefault(false);
    bottom->addWidget(alphabeticBox_);
    bottom->addStretch();
    bottom->addWidget(closeButton_);
    outer->addLayout(bottom);
    // Close goes through reject and thus through done(), where the territory question and the
    // saving happen.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);

    const bool full = mode_ == ConfigMode::Full;
    // The sort choice is restored only in Full mode, matching done(), which saves it only in Full
    // mode.
    if (full)
        alphabeticBox_->setChecked(ctx_.state.boolValue(SettingsDialogName, KeptSort, false));

    attempt([&] {
        // The default territory: LPUDefa, or the first institution.
        const auto first = reference_->institutions(
            alphabeticBox_->isChecked() ? TerritoryOrder::ByName : TerritoryOrder::ByCode, fullNames_);
        // With no LPUDefa stored, the first institution in the current order is the default; with
        // no institutions at all, the fallback is an empty string. pending_ equal to remembered_
        // means nothing is waiting for Apply.
        remembered_ = ctx_.settings.lpuDefa(first.empty() ? QString() : first.front().a).trimmed();
        pending_ = remembered_;
        fillInstitutions(remembered_);
        // An empty key selects the first unit, if any.
        fillUnits(QString());
        fillUnitCodes();
    });
    controlPage_->selectTable(ctx_.ntbl);
    calcPage_->selectTable(ctx_.ntbl);
    attempt([&] { loadSettings(); });
    // The generator is read once and shown locked; setGeneratorLocked(true) makes the box
    // read-only.
    attempt([&] { generatorEdit_->setText(QString::number(generatorValue(ctx_.db))); });
    setGeneratorLocked(true);

    // Everyone but the administrator only reads; the navigators only move.
    const bool edits = ctx_.administrator;
    // Key-press triggers only, with no double-click trigger, because a double-click on an
    // institution sets the default and closes the window.
    for (QToolButton* b : {insertInstitutionButton_, deleteInstitutionButton_, insertUnitButton_, deleteUnitButton_})
        b->setVisible(edits);
    for (QTableWidget* g : {institutionGrid_, unitGrid_})
        g->setEditTriggers(edits ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                 : QAbstractItemView::NoEditTriggers);
    // Without the right the generator can never be unlocked.
    generatorButton_->setEnabled(edits);
    // The territory-only window shows no navigator, and updateDeleteAll hides the delete-all
    // buttons there as well.
    institutionNavigator_->setVisible(full);
    updateDeleteAll();

    // Connected after the tabs are added, so the currentChanged emitted by the first addTab does
    // not run tabChanged against half-built state.
    connect(pages_, &QTabWidget::currentChanged, this, &SettingsDialog::tabChanged);
    connect(alphabeticBox_, &QCheckBox::toggled, this, [this] {
        attempt([this] {
            // Re-sorting keeps the current rows by their stored keys rather than by position.
            fillInstitutions(currentA(institutionGrid_));
            fillUnits(currentA(unitGrid_));
        });
    });
    filling_ = false;

    if (full) {
        pages_->setCurrentWidget(commonPage_);
    } else {
        QWidget* alone = territoryPage_;
        if (mode_ == ConfigMode::PageOnly && !ctx_.pages.empty())
            alone = pages_->widget(pages_->indexOf(calcPage_) + 1);
        // Only the chosen tab stays visible.
        for (int i = pages_->count() - 1; i >= 0; --i)
            pages_->setTabVisible(i, pages_->widget(i) == alone);
        pages_->setCurrentWidget(alone);
    }
    // Selecting a page that is already current emits nothing (the common tab is already index 0),
    // so the tab logic is run once by hand.
    tabChanged(pages_->currentIndex());
    resize(defaultWindowSize(
        this, QSize(std::max({720, controlPage_->preferredWidth() + 40, calcPage_->preferredWidth() + 40}), 560)));
}

SettingsDialog::~SettingsDialog() = default;

// Only ConditionError and DbError are caught and shown; any other exception propagates. A DbError
// with a procedure text shows that text instead of its message.
template <class F>
bool SettingsDialog::attempt(F&& work)
{
    try {
        work();
        return true;
    } catch (const ConditionError& e) {
        ctx_.prompter.message(caption::Error, e.text(), MessageIcon::Error);
    } catch (const db::DbError& e) {
        ctx_.prompter.message(caption::Error, e.procedureText().isEmpty() ? e.message() : e.procedureText(),
                              MessageIcon::Error);
    }
    return false;
}

void SettingsDialog::buildCommon(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    nonEmptyRowsBox_ = new QCheckBox(QStringLiteral("Экспорт только непустых строк"), page);
    layout->addWidget(nonEmptyRowsBox_);

    auto* codes = new QGroupBox(QStringLiteral(" Настройка кодов "), page);
    auto* codesLayout = new QGridLayout(codes);
    regionBox_ = new QComboBox(codes);
    federationBox_ = new QComboBox(codes);
    codesLayout->addWidget(new QLabel(QStringLiteral("Зелмская область:"), codes), 0, 0);
    codesLayout->addWidget(regionBox_, 0, 1);
    codesLayout->addWidget(new QLabel(QStringLiteral("Российская Федерация:"), codes), 1, 0);
    codesLayout->addWidget(federationBox_, 1, 1);
    codesLayout->setColumnStretch(1, 1);
    layout->addWidget(codes);
    // activated fires only on a user choice, so the programmatic refills in fillUnitCodes never
    // write these keys.
    connect(regionBox_, &QComboBox::activated, this, [this] {
        attempt([this] { ctx_.settings.set(db::key::KodZelmObl, regionBox_->currentData().toString()); });
    });
    connect(federationBox_, &QComboBox::activated, this, [this] {
        attempt([this] { ctx_.settings.set(db::key::KodRF, federationBox_->currentData().toString()); });
    });

    medicalVersionBox_ =
        new QCheckBox(QStringLiteral("Версия для отдела медицинской статистики ОГУЗ \"ЗОРВИК\""), page);
    layout->addWidget(medicalVersionBox_);

    auto* gen = new QGroupBox(QStringLiteral(" Текущее значение счетчика "), page);
    auto* genLayout = new QHBoxLayout(gen);
    generatorEdit_ = new QLineEdit(gen);
    // The 10-character limit matches the 10 digits parseGeneratorValue accepts.
    generatorEdit_->setMaxLength(10);
    generatorButton_ = new QPushButton(LockedCaption, gen);
    generatorButton_->setAutoDefault(false);
    maxPlusOneButton_ = new QPushButton(QStringLiteral("Max + 1"), gen);
    maxPlusOneButton_->setAutoDefault(false);
    genLayout->addWidget(generatorEdit_, 1);
    genLayout->addWidget(generatorButton_);
    genLayout->addWidget(maxPlusOneButton_);
    layout->addWidget(gen);
    connect(generatorButton_, &QPushButton::clicked, this, &SettingsDialog::generatorClick);
    connect(maxPlusOneButton_, &QPushButton::clicked, this, &SettingsDialog::maxPlusOneClick);

    if (ctx_.openPrecision) {
        precisionButton_ = new QPushButton(QStringLiteral("Точность..."), page);
        precisionButton_->setAutoDefault(false);
        auto* precisionRow = new QHBoxLayout;
        precisionRow->addWidget(precisionButton_);
        precisionRow->addStretch();
        layout->addLayout(precisionRow);
        connect(precisionButton_, &QPushButton::clicked, this, [this] { ctx_.openPrecision(this); });
    }

    // Button ids equal the item positions, and the first item is checked as the default until
    // loadSettings finds a stored value.
    auto makeChoice = [&](const QString& title, const QStringList& items, QGroupBox*& box, QButtonGroup*& group) {
        box = new QGroupBox(title, page);
        auto* l = new QVBoxLayout(box);
        group = new QButtonGroup(box);
        for (int i = 0; i < items.size(); ++i) {
            auto* r = new QRadioButton(items[i], box);
            group->addButton(r, i);
            l->addWidget(r);
        }
        group->button(0)->setChecked(true);
        layout->addWidget(box);
    };
    makeChoice(QString(),
               {QStringLiteral("Использовать шаблоны MS Office, если есть"),
                QStringLiteral("Не использовать шаблоны MS Office никогда")},
               templateGroup_, templateChoices_);
    makeChoice(QStringLiteral(" Экспорт "),
               {QStringLiteral("MS Office (Word, Excel)"), QStringLiteral("OpenOffice.org (Writer, Calc)")},
               officeGroup_, officeChoices_);
    // idToggled fires for the button losing its check as well, so only the newly checked one
    // triggers officeChanged.
    connect(officeChoices_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            officeChanged();
    });

    fullNamesBox_ = new QCheckBox(QStringLiteral("Полные названия ЛПУ"), page);
    layout->addWidget(fullNamesBox_);
    layout->addStretch();
}

void SettingsDialog::buildView(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    rowCodeBox_ = new QCheckBox(QStringLiteral("Отображать графу \"№ стр.\" (для многострочных таблиц)"), page);
    // The defaults stay checked when the settings hold no value for these keys.
    rowCodeBox_->setChecked(true);
    periodColumnsBox_ = new QCheckBox(
        QStringLiteral("Отображать графы \"Период\", \"Год\", \"Учреждение\" (для многострочных таблиц)"), page);
    periodColumnsBox_->setChecked(true);
    layout->addWidget(rowCodeBox_);
    layout->addWidget(periodColumnsBox_);
    connect(rowCodeBox_, &QCheckBox::toggled, this, &SettingsDialog::viewChanged);
    connect(periodColumnsBox_, &QCheckBox::toggled, this, &SettingsDialog::viewChanged);

    auto* colour = new QHBoxLayout;
    colorCellsBox_ = new QCheckBox(QStringLiteral("Раскрасить ячейки с автоподсчетом"), page);
    colorPanel_ = new QWidget(page);
    auto* panel = new QHBoxLayout(colorPanel_);
    panel->setContentsMargins(0, 0, 0, 0);
    colorBox_ = new QComboBox(colorPanel_);
    for (const NamedColour& c : Colours)
        colorBox_->addItem(swatch(c.number), QString::fromUtf8(c.name), c.number);
    panel->addWidget(new QLabel(QStringLiteral("(в"), colorPanel_));
    panel->addWidget(colorBox_);
    panel->addWidget(new QLabel(QStringLiteral("цвет)"), colorPanel_));
    colour->addWidget(colorCellsBox_);
    colour->addWidget(colorPanel_);
    colour->addStretch();
    layout->addLayout(colour);
    // Hidden until colorCellsChanged sees the box checked.
    colorPanel_->setVisible(false);
    connect(colorCellsBox_, &QCheckBox::toggled, this, &SettingsDialog::colorCellsChanged);

    auto* names = new QGroupBox(
        QStringLiteral(" Названия периодов (изменения вступают в силу после перезапуска программы) "), page);
    auto* namesLayout = new QVBoxLayout(names);
    periodNameChoices_ = new QButtonGroup(names);
    // Id 1 is the quarterNames(true) style, stored as NazvPer "1" by writeSettings.
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(workspace::quarterNames(i == 1).join(QStringLiteral(", ")), names);
        periodNameChoices_->addButton(r, i);
        namesLayout->addWidget(r);
    }
    periodNameChoices_->button(0)->setChecked(true);
    connect(periodNameChoices_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            periodNamesChanged();
    });
    layout->addWidget(names);
    layout->addStretch();
}

// Builds six tool buttons in spec order; buttons 4 and 5 are handed back as insert and delete.
// Moves are clamped to the grid and do nothing on an empty grid. For example, Prior on row 0 asks
// for -1 and stays at 0, and Next with no current row (-1) goes to row 0.
QWidget* SettingsDialog::buildNavigator(QTableWidget* grid, std::vector<QToolButton*>& buttons, QToolButton*& insert,
                                  QToolButton*& remove, QWidget* parent)
{
    auto* nav = new QWidget(parent);
    auto* l = new QHBoxLayout(nav);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    struct Spec {
        const char* name;
        ToolIcon icon;
        const char* hint;
    };
    const Spec specs[] = {{"First", ToolIcon::First, "Первая запись"},  {"Prior", ToolIcon::Prior, "Предыдущая запись"},
                          {"Next", ToolIcon::Next, "Следующая запись"}, {"Last", ToolIcon::Last, "Последняя запись"},
                          {"Insert", ToolIcon::Insert, "Добавить запись"}, {"Delete", ToolIcon::Delete, "Удалить запись"}};
    for (const Spec& s : specs) {
        auto* b = new QToolButton(nav);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setIcon(toolIcon(s.icon));
        b->setIconSize(QSize(16, 16));
        b->setToolTip(QString::fromUtf8(s.hint));
        b->setStatusTip(QString::fromUtf8(s.hint));
        l->addWidget(b);
        buttons.push_back(b);
    }
    l->addStretch();
    insert = buttons[4];
    remove = buttons[5];
    auto move = [grid](int to) {
        if (grid->rowCount() > 0)
            grid->setCurrentCell(std::clamp(to, 0, grid->rowCount() - 1), 0);
    };
    // The grid is the context object, so these connections die with the grid.
    connect(buttons[0], &QToolButton::clicked, grid, [move] { move(0); });
    connect(buttons[1], &QToolButton::clicked, grid, [grid, move] { move(grid->currentRow() - 1); });
    connect(buttons[2], &QToolButton::clicked, grid, [grid, move] { move(grid->currentRow() + 1); });
    connect(buttons[3], &QToolButton::clicked, grid, [grid, move] { move(grid->rowCount() - 1); });
    return nav;
}

void SettingsDialog::buildTerritory(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    institutionGrid_ = makeGrid({QStringLiteral("Учреждение"), QStringLiteral("Код")}, page);
    layout->addWidget(institutionGrid_, 1);
    auto* row = new QHBoxLayout;
    institutionNavigator_ = buildNavigator(institutionGrid_, institutionNavigatorButtons_, insertInstitutionButton_,
                                           deleteInstitutionButton_, page);
    deleteAllButton_ = new QPushButton(QStringLiteral("Удалить все записи"), page);
    deleteAllButton_->setAutoDefault(false);
    applyButton_ = new QPushButton(QStringLiteral("При&менить"), page);
    // Apply is the default button and stays disabled until the user moves to another institution.
    applyButton_->setDefault(true);
    applyButton_->setEnabled(false);
    row->addWidget(institutionNavigator_);
    row->addWidget(deleteAllButton_);
    row->addStretch();
    row->addWidget(applyButton_);
    layout->addLayout(row);

    connect(institutionGrid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) {
                // A move between columns of the same row is not a new choice of territory.
                if (row != previousRow)
                    institutionMoved();
            });
    connect(institutionGrid_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { institutionDoubleClicked(row); });
    connect(institutionGrid_, &QTableWidget::cellChanged, this,
            [this](int row, int column) { renamed(institutionGrid_, row, column); });
    connect(insertInstitutionButton_, &QToolButton::clicked, this, &SettingsDialog::insertInstitutionClick);
    connect(deleteInstitutionButton_, &QToolButton::clicked, this, &SettingsDialog::deleteInstitutionClick);
    connect(deleteAllButton_, &QPushButton::clicked, this, &SettingsDialog::deleteAllClick);
    connect(applyButton_, &QPushButton::clicked, this, &SettingsDialog::applyClick);
}

void SettingsDialog::buildUnits(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    unitGrid_ = makeGrid({QStringLiteral("Название"), QStringLiteral("Код"), QStringLiteral("Состав")}, page);
    layout->addWidget(unitGrid_, 1);
    compositionLabel_ = new QLabel(page);
    compositionLabel_->setWordWrap(true);
    layout->addWidget(compositionLabel_);
    auto* row = new QHBoxLayout;
    unitNavigator_ = buildNavigator(unitGrid_, unitNavigatorButtons_, insertUnitButton_, deleteUnitButton_, page);
    deleteAllUnitsButton_ = new QPushButton(QStringLiteral("Удалить все записи"), page);
    deleteAllUnitsButton_->setAutoDefault(false);
    row->addWidget(unitNavigator_);
    row->addWidget(deleteAllUnitsButton_);
    row->addStretch();
    layout->addLayout(row);

    // The composition label follows every cell change, including the refills.
    connect(unitGrid_, &QTableWidget::currentCellChanged, this, [this] { unitMoved(); });
    connect(unitGrid_, &QTableWidget::cellChanged, this,
            [this](int row, int column) { renamed(unitGrid_, row, column); });
    connect(insertUnitButton_, &QToolButton::clicked, this, &SettingsDialog::insertUnitClick);
    connect(deleteUnitButton_, &QToolButton::clicked, this, &SettingsDialog::deleteUnitClick);
    // Both delete-all buttons empty the whole reference through deleteAllClick, which then
    // refreshes both lists.
    connect(deleteAllUnitsButton_, &QPushButton::clicked, this, &SettingsDialog::deleteAllClick);
}

void SettingsDialog::loadSettings()
{
    db::SettingsStore& s = ctx_.settings;
    // A missing key leaves the widget's built-in default in place.
    auto flag = [&s](const QString& key, QCheckBox* box) {
        if (auto v = s.value(key))
            box->setChecked(*v == QLatin1String("Y"));
    };
    flag(db::key::ExpEmpty, nonEmptyRowsBox_);
    // An absent MedVersion means regional mode: the box shows what is in force.
    medicalVersionShown_ = s.startup().medVersion;
    medicalVersionBox_->setChecked(medicalVersionShown_);
    flag(db::key::NewLpuB, fullNamesBox_);
    flag(db::key::ShowNstr, rowCodeBox_);
    flag(db::key::ShowPerLpu, periodColumnsBox_);
    flag(db::key::ColorCells, colorCellsBox_);
    if (auto v = s.value(db::key::DotUsed))
        templateChoices_->button(*v == QLatin1String("Y") ? 0 : 1)->setChecked(true);
    if (auto v = s.value(db::key::RgMsOo))
        officeChoices_->button(*v == QLatin1String("1") ? 1 : 0)->setChecked(true);
    if (auto v = s.value(db::key::NazvPer))
        periodNameChoices_->button(*v == QLatin1String("1") ? 1 : 0)->setChecked(true);
    const int colour = s.startup().cellsColor; // an unreadable value counts as absent
    int index = colorBox_->findData(colour);
    // A stored colour not in the list gets an extra "Другой" item, so the value survives until
    // writeSettings writes CellsColor back.
    if (index < 0) {
        colorBox_->addItem(swatch(colour), QStringLiteral("Другой"), colour);
        index = colorBox_->count() - 1;
    }
    colorBox_->setCurrentIndex(index);
    // Run by hand because setChecked emits nothing when the state does not change, which would
    // leave the dependent widgets out of step.
    colorCellsChanged();
    officeChanged();
}

void SettingsDialog::fillUnitCodes()
{
    const auto units = reference_->units(TerritoryOrder::ByCode, fullNames_);
    const QString region = ctx_.settings.startup().kodZelmObl.trimmed();
    const QString federation = ctx_.settings.startup().kodRF.trimmed();
    // The blocker stops signals such as currentIndexChanged during the refill. A stored code
    // missing from the list gives findData -1, which leaves the box with no selection.
    for (auto [box, current] : {std::pair{regionBox_, region}, std::pair{federationBox_, federation}}) {
        const QSignalBlocker block(box);
        box->clear();
        for (const consolidation::Territory& t : units)
            box->addItem(t.displayName(fullNames_).trimmed(), t.a);
        box->setCurrentIndex(box->findData(current));
    }
}

void SettingsDialog::fillInstitutions(const QString& keepA)
{
    // The previous value is restored rather than cleared, so a call made during construction
    // leaves filling_ true.
    const bool was = filling_;
    filling_ = true;
    const auto list = reference_->institutions(
        alphabeticBox_->isChecked() ? TerritoryOrder::ByName : TerritoryOrder::ByCode, fullNames_);
    // Blocking the grid keeps cellChanged (renamed) and currentCellChanged (institutionMoved) from
    // firing while the rows are rebuilt, so a refill never marks a territory pending.
    const QSignalBlocker block(institutionGrid_);
    institutionGrid_->setRowCount(int(list.size()));
    // The row whose key equals keepA becomes current, otherwise the first row, or -1 when the list
    // is empty.
    int keep = list.empty() ? -1 : 0;
    for (int i = 0; i < int(list.size()); ++i) {
        const consolidation::Territory& t = list[std::size_t(i)];
        auto* name = new QTableWidgetItem(t.displayName(fullNames_).trimmed());
        // UserRole holds the record key A, which currentA and the handlers read back.
        name->setData(Qt::UserRole, t.a);
        institutionGrid_->setItem(i, 0, name);
        institutionGrid_->setItem(i, 1, readOnlyCell(t.c));
        if (t.a == keepA)
            keep = i;
    }
    institutionGrid_->setCurrentCell(keep, 0);
    filling_ = was;
    updateDeleteAll();
}

void SettingsDialog::fillUnits(const QString& keepA)
{
    const bool was = filling_;
    filling_ = true;
    const auto list =
        reference_->units(alphabeticBox_->isChecked() ? TerritoryOrder::ByName : TerritoryOrder::ByCode, fullNames_);
    {
        const QSignalBlocker block(unitGrid_);
        unitGrid_->setRowCount(int(list.size()));
        int keep = list.empty() ? -1 : 0;
        for (int i = 0; i < int(list.size()); ++i) {
            const consolidation::Territory& t = list[std::size_t(i)];
            auto* name = new QTableWidgetItem(t.displayName(fullNames_).trimmed());
            name->setData(Qt::UserRole, t.a);
            // UserRole + 1 keeps the composition A3 that unitMoved passes to compositionText.
            name->setData(Qt::UserRole + 1, t.a3);
            unitGrid_->setItem(i, 0, name);
            unitGrid_->setItem(i, 1, readOnlyCell(t.c));
            unitGrid_->setItem(i, 2, readOnlyCell(t.a3.trimmed()));
            if (t.a == keepA)
                keep = i;
        }
        unitGrid_->setCurrentCell(keep, 0);
    }
    filling_ = was;
    unitMoved();
    updateDeleteAll();
}

QString SettingsDialog::currentA(QTableWidget* grid) const
{
    const int row = grid->currentRow();
    // Returns an empty key when there is no current row or the row has no name item.
    if (row < 0 || !grid->item(row, 0))
        return QString();
    return grid->item(row, 0)->data(Qt::UserRole).toString();
}

QStringList SettingsDialog::visibleTabs() const
{
    QStringList tabs;
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->isTabVisible(i))
            tabs << pages_->tabText(i);
    return tabs;
}

void SettingsDialog::showTab(const QString& caption)
{
    // Hidden tabs are never selected; if captions repeat, the last visible match wins.
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->tabText(i) == caption && pages_->isTabVisible(i))
            pages_->setCurrentIndex(i);
}

QRadioButton* SettingsDialog::templateChoice(int index) const
{
    return radio(templateChoices_, index);
}

QRadioButton* SettingsDialog::officeChoice(int index) const
{
    return radio(officeChoices_, index);
}

QRadioButton* SettingsDialog::periodNamesChoice(int index) const
{
    return radio(periodNameChoices_, index);
}

void SettingsDialog::tabChanged(int index)
{
    QWidget* page = pages_->widget(index);
    // The sort box matters only on the two territory grids.
    alphabeticBox_->setVisible(page == territoryPage_ || page == unitsPage_);
    attempt([&] {
        if (page == territoryPage_) {
            // Each visit to the territory tab refills the grid at the remembered institution and
            // aligns pending_ with it.
            fillInstitutions(remembered_);
            pending_ = remembered_;
        } else if (page == unitsPage_) {
            fillUnits(currentA(unitGrid_));
        }
    });
}

void SettingsDialog::institutionMoved()
{
    // Moves made by a refill are not choices.
    if (filling_)
        return;
    const QString a = currentA(institutionGrid_);
    if (a.isEmpty())
        return;
    // The move only marks the territory pending. LPUDefa is written by Apply, by a double-click or
    // on confirming at close.
    remembered_ = a;
    pending_ = a;
    applyButton_->setEnabled(true);
}

void SettingsDialog::unitMoved()
{
    const int row = unitGrid_->currentRow();
    if (row < 0 || !unitGrid_->item(row, 0)) {
        compositionLabel_->clear();
        return;
    }
    // compositionText gets a Territory that has only its a3 filled.
    consolidation::Territory t;
    t.a3 = unitGrid_->item(row, 0)->data(Qt::UserRole + 1).toString();
    attempt([&] { compositionLabel_->setText(reference_->compositionText(t, fullNames_)); });
}

void SettingsDialog::renamed(QTableWidget* grid, int row, int column)
{
    // Only user edits of the name column count.
    if (filling_ || column != 0 || !grid->item(row, 0))
        return;
    const QString a = grid->item(row, 0)->data(Qt::UserRole).toString();
    const QString name = grid->item(row, 0)->text();
    // If the rename fails, both grids are refilled so they show the stored names again; after
    // success the code boxes are refreshed, since they list the same names.
    if (!attempt([&] { reference_->rename(a, name, fullNames_); })) {
        attempt([&] {
            fillInstitutions(currentA(institutionGrid_));
            fillUnits(currentA(unitGrid_));
        });
        return;
    }
    attempt([&] { fillUnitCodes(); });
}

void SettingsDialog::applyClick()
{
    // An empty pending key is never written.
    if (pending_.isEmpty())
        return;
    if (attempt([&] { ctx_.settings.set(db::key::LPUDefa, pending_); }))
        applyButton_->setEnabled(false);
}

void SettingsDialog::institutionDoubleClicked(int row)
{
    if (row < 0 || row >= institutionGrid_->rowCount() || !institutionGrid_->item(row, 0))
        return;
    const QString a = institutionGrid_->item(row, 0)->data(Qt::UserRole).toString();
    remembered_ = a;
    pending_ = a;
    // On success the Apply button is disabled before accept(), so closeQuery in done() has nothing
    // to ask.
    if (!attempt([&] { ctx_.settings.set(db::key::LPUDefa, a); }))
        return;
    applyButton_->setEnabled(false);
    accept();
}

void SettingsDialog::insertInstitutionClick()
{
    if (!ctx_.administrator)
        return;
    attempt([&] {
        consolidation::NewUnitDialog wizard(ctx_.db, ctx_.prompter, consolidation::UnitWizard::Mode::Territory,
                                            fullNames_, this);
        wizard.exec();
        // created() is empty when the wizard is cancelled, and then the previous row is kept. A
        // new institution is marked pending by hand, because the refill blocks institutionMoved.
        const QString added = wizard.created();
        fillInstitutions(added.isEmpty() ? currentA(institutionGrid_) : added);
        if (!added.isEmpty())
            institutionMoved();
    });
}

void SettingsDialog::deleteInstitutionClick()
{
    const QString a = currentA(institutionGrid_);
    if (!ctx_.administrator || a.isEmpty())
        return;
    if (ctx_.prompter.question(caption::Deletion, DeleteRecordQuestion, Buttons::OkCancel, Answer::Cancel)
        != Answer::Ok)
        return;
    // The row is taken before deletion so the selection stays at the same position, clamped to the
    // new last row. This move is not blocked, so when it changes the row institutionMoved marks
    // that institution pending.
    const int row = institutionGrid_->currentRow();
    attempt([&] {
        reference_->remove(a);
        fillInstitutions(QString());
        if (institutionGrid_->rowCount() > 0)
            institutionGrid_->setCurrentCell(std::min(row, institutionGrid_->rowCount() - 1), 0);
        fillUnitCodes();
    });
}

void SettingsDialog::deleteAllClick()
{
    if (!ctx_.administrator)
        return;
    if (ctx_.prompter.question(caption::Deletion, DeleteAllQuestion, Buttons::OkCancel, Answer::Cancel) != Answer::Ok)
        return;
    // The code boxes are refreshed because they list the same records.
    BusyCursor busy;
    // A separate attempt refreshes the lists even when removeAll fails, so the grids show what is
    // really left.
    attempt([&] { reference_->removeAll(); });
    attempt([&] {
        fillInstitutions(QString());
        fillUnits(QString());
        fillUnitCodes();
    });
}

void SettingsDialog::insertUnitClick()
{
    if (!ctx_.administrator)
        return;
    attempt([&] {
        consolidation::NewUnitDialog wizard(ctx_.db, ctx_.prompter, consolidation::UnitWizard::Mode::Unit, fullNames_,
                                            this);
        wizard.exec();
        const QString added = wizard.created();
        fillUnits(added.isEmpty() ? currentA(unitGrid_) : added);
        fillUnitCodes();
    });
}

void SettingsDialog::deleteUnitClick()
{
    const QString a = currentA(unitGrid_);
    if (!ctx_.administrator || a.isEmpty())
        return;
    if (ctx_.prompter.question(caption::Deletion, DeleteRecordQuestion, Buttons::OkCancel, Answer::Cancel)
        != Answer::Ok)
        return;
    attempt([&] {
        reference_->remove(a);
        fillUnits(QString());
        fillUnitCodes();
    });
}

void SettingsDialog::updateDeleteAll()
{
    // Shown while the navigator shows its delete button; enabled while the
    // reference holds records.
    const bool shown = ctx_.administrator && mode_ == ConfigMode::Full;
    // A reference that cannot be read counts as empty, which disables the buttons instead of
    // showing an error.
    bool any = false;
    try {
        any = !reference_->isEmpty();
    } catch (const db::DbError&) {
    }
    for (QPushButton* b : {deleteAllButton_, deleteAllUnitsButton_}) {
        b->setVisible(shown);
        b->setEnabled(any);
    }
}

void SettingsDialog::setGeneratorLocked(bool locked)
{
    generatorEdit_->setReadOnly(locked);
    maxPlusOneButton_->setEnabled(!locked);
    // A locked box is read-only, has Max + 1 disabled, and its button offers to change the value.
    generatorButton_->setText(locked ? LockedCaption : UnlockedCaption);
}

void SettingsDialog::generatorClick()
{
    if (!ctx_.administrator)
        return;
    // The first click only unlocks the box; the second parses, writes and locks again.
    if (generatorEdit_->isReadOnly()) {
        setGeneratorLocked(false);
        return;
    }
    const auto value = parseGeneratorValue(generatorEdit_->text());
    // On bad input the box stays unlocked, so the user can correct it.
    if (!value) {
        ctx_.prompter.message(caption::Error, BadGeneratorText, MessageIcon::Error);
        return;
    }
    if (attempt([&] {
            setGenerator(ctx_.db, *value, ctx_.administrator);
            // The value is read back from the database, so the box shows what is really stored.
            generatorEdit_->setText(QString::number(generatorValue(ctx_.db)));
        }))
        setGeneratorLocked(true);
}

void SettingsDialog::maxPlusOneClick()
{
    if (!ctx_.administrator || generatorEdit_->isReadOnly())
        return;
    // Only fills the box. Nothing is written until the generator button is clicked again.
    attempt([&] { generatorEdit_->setText(QString::number(generatorMaxPlusOne(ctx_.db))); });
}

void SettingsDialog::officeChanged()
{
    const bool openOffice = officeChoices_->checkedId() == 1;
    // OpenOffice forces the first template option and hides the group, so writeSettings then saves
    // DotUsed as "Y".
    if (openOffice)
        templateChoices_->button(0)->setChecked(true);
    templateGroup_->setVisible(!openOffice);
}

void SettingsDialog::colorCellsChanged()
{
    colorPanel_->setVisible(colorCellsBox_->isChecked());
}

void SettingsDialog::viewChanged()
{
    // Applies the two column flags to the open grids at once; they are written to the settings
    // only at close.
    if (!filling_ && ctx_.applyView)
        ctx_.applyView(rowCodeBox_->isChecked(), periodColumnsBox_->isChecked());
}

void SettingsDialog::periodNamesChanged()
{
    if (filling_)
        return;
    // The database is renamed immediately; the box caption warns that it takes effect after a
    // restart.
    attempt([&] { workspace::renameQuarters(ctx_.db, periodNameChoices_->checkedId() == 1); });
}

bool SettingsDialog::closeQuery()
{
    // Asks only while a territory move is still waiting for Apply.
    if (!applyButton_->isEnabled())
        return true;
    pages_->setCurrentWidget(territoryPage_);
    const Answer a = ctx_.prompter.question(SaveCaption, SaveTerritoryQuestion, Buttons::YesNoCancel, Answer::Yes);
    if (a == Answer::Cancel) {
        // Cancel refills the grid at the remembered institution and keeps the window open.
        attempt([&] { fillInstitutions(remembered_); });
        return false;
    }
    // If the write fails after Yes, the window stays open; No closes it without writing.
    if (a == Answer::Yes && !attempt([&] { ctx_.settings.set(db::key::LPUDefa, pending_); }))
        return false;
    applyButton_->setEnabled(false);
    return true;
}

void SettingsDialog::writeSettings()
{
    db::SettingsStore& s = ctx_.settings;
    s.set(db::key::RgMsOo, officeChoices_->checkedId() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    s.set(db::key::ExpEmpty, yn(nonEmptyRowsBox_->isChecked()));
    s.set(db::key::DotUsed, yn(templateChoices_->checkedId() != 1));
    s.set(db::key::NazvPer, periodNameChoices_->checkedId() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    s.set(db::key::ShowNstr, yn(rowCodeBox_->isChecked()));
    s.set(db::key::ShowPerLpu, yn(periodColumnsBox_->isChecked()));
    // MedVersion is written only when the box differs from the value shown at load.
    if (medicalVersionBox_->isChecked() != medicalVersionShown_) {
        s.set(db::key::MedVersion, yn(medicalVersionBox_->isChecked()));
        medicalVersionShown_ = medicalVersionBox_->isChecked();
    }
    s.set(db::key::NewLpuB, yn(fullNamesBox_->isChecked()));
    s.set(db::key::ColorCells, yn(colorCellsBox_->isChecked()));
    s.set(db::key::CellsColor, QString::number(colorBox_->currentData().toInt()));
    // flush ends the batch, so all the writes above are stored together.
    s.flush();
}

// Both accept and reject arrive here. If closeQuery refuses or writeSettings fails, the window
// stays open. Once closing_ is set, a further done() passes straight to QDialog without asking or
// writing again.
void SettingsDialog::done(int result)
{
    if (closing_) {
        QDialog::done(result);
        return;
    }
    if (!closeQuery())
        return;
    if (!attempt([&] { writeSettings(); }))
        return;
    if (mode_ == ConfigMode::Full) {
        ctx_.state.setValue(SettingsDialogName, KeptSort, alphabeticBox_->isChecked());
        // The current page's object name is kept, not its index, so the saved page does not depend
        // on tab order.
        ctx_.state.setValue(SettingsDialogName, KeptPage, pages_->currentWidget()->objectName());
    }
    closing_ = true;
    QDialog::done(result);
}

} // namespace vexa::settings
