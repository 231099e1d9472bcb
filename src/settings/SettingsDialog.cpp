#include "settings/SettingsDialog.h"

#include "common/BusyCursor.h"
#include "common/Prompter.h"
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
#include <QSet>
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
const QString KeptSort = QStringLiteral("cbSort.Checked");
const QString KeptPage = QStringLiteral("PageControl1.ActivePage");
const QString LockedCaption = QStringLiteral("Изменить");
const QString UnlockedCaption = QStringLiteral("Установить");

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

QIcon swatch(int number)
{
    QPixmap p(16, 12);
    p.fill(QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF));
    return QIcon(p);
}

QTableWidget* makeGrid(const QStringList& headers, const QString& name, QWidget* parent)
{
    auto* g = new QTableWidget(0, int(headers.size()), parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return g;
}

QTableWidgetItem* readOnlyCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QRadioButton* radio(QButtonGroup* group, int index)
{
    return qobject_cast<QRadioButton*>(group->button(index));
}

} // namespace

SettingsDialog::SettingsDialog(ConfigContext context, ConfigMode mode, QWidget* parent)
    : QDialog(parent), ctx_(std::move(context)), mode_(mode),
      reference_(std::make_unique<TerritoryReference>(ctx_.db, ctx_.administrator))
{
    BusyCursor busy;
    setObjectName(ConfigWindowName);
    setWindowTitle(ConfigCaption);
    filling_ = true;
    fullNames_ = ctx_.settings.startup().newLpuB;

    auto* outer = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(pages_, 1);
    tsCommon_ = new QWidget;
    tsCommon_->setObjectName(QStringLiteral("tsCommon"));
    tsView_ = new QWidget;
    tsView_->setObjectName(QStringLiteral("tsView"));
    tsTerritory_ = new QWidget;
    tsTerritory_->setObjectName(QStringLiteral("tsTerritory"));
    tsSvod_ = new QWidget;
    tsSvod_->setObjectName(QStringLiteral("tsSvod"));
    buildCommon(tsCommon_);
    buildView(tsView_);
    buildTerritory(tsTerritory_);
    buildUnits(tsSvod_);
    controlPage_ = new ConditionPage(ctx_.db, ConditionKind::Control, ctx_.administrator, ctx_.prompter, ctx_.catalog,
                                     ctx_.themeCode, ctx_.year);
    calcPage_ = new ConditionPage(ctx_.db, ConditionKind::Autocalc, ctx_.administrator, ctx_.prompter, ctx_.catalog,
                                  ctx_.themeCode, ctx_.year);
    pages_->addTab(tsCommon_, TabCommon);
    pages_->addTab(tsView_, TabView);
    pages_->addTab(tsTerritory_, TabTerritory);
    pages_->addTab(tsSvod_, TabSvod);
    pages_->addTab(controlPage_, TabControl);
    pages_->addTab(calcPage_, TabCalc);

    auto* bottom = new QHBoxLayout;
    cbSort_ = new QCheckBox(QStringLiteral("По алфавиту"), this);
    cbSort_->setObjectName(QStringLiteral("cbSort"));
    btnClose_ = new QPushButton(QStringLiteral("&Закрыть"), this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    btnClose_->setAutoDefault(false);
    bottom->addWidget(cbSort_);
    bottom->addStretch();
    bottom->addWidget(btnClose_);
    outer->addLayout(bottom);
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);

    const bool full = mode_ == ConfigMode::Full;
    if (full)
        cbSort_->setChecked(ctx_.state.boolValue(ConfigWindowName, KeptSort, false));

    attempt([&] {
        // The default territory: LPUDefa, or the first institution.
        const auto first = reference_->institutions(
            cbSort_->isChecked() ? TerritoryOrder::ByName : TerritoryOrder::ByCode, fullNames_);
        remembered_ = ctx_.settings.lpuDefa(first.empty() ? QString() : first.front().a).trimmed();
        pending_ = remembered_;
        fillInstitutions(remembered_);
        fillUnits(QString());
        fillUnitCodes();
    });
    controlPage_->selectTable(ctx_.ntbl);
    calcPage_->selectTable(ctx_.ntbl);
    attempt([&] { loadSettings(); });
    attempt([&] { edGen_->setText(QString::number(generatorValue(ctx_.db))); });
    setGeneratorLocked(true);

    // Everyone but the administrator only reads; the navigators only move.
    const bool edits = ctx_.administrator;
    for (QToolButton* b : {insertLpu_, deleteLpu_, insertSvod_, deleteSvod_})
        b->setVisible(edits);
    for (QTableWidget* g : {gridLpu_, gridSvod_})
        g->setEditTriggers(edits ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                 : QAbstractItemView::NoEditTriggers);
    btnGen_->setEnabled(edits);
    navLpu_->setVisible(full);
    updateDeleteAll();

    connect(pages_, &QTabWidget::currentChanged, this, &SettingsDialog::tabChanged);
    connect(cbSort_, &QCheckBox::toggled, this, [this] {
        attempt([this] {
            fillInstitutions(currentA(gridLpu_));
            fillUnits(currentA(gridSvod_));
        });
    });
    filling_ = false;

    if (full) {
        pages_->setCurrentWidget(tsCommon_);
    } else {
        for (int i = pages_->count() - 1; i >= 0; --i)
            pages_->setTabVisible(i, pages_->widget(i) == tsTerritory_);
        pages_->setCurrentWidget(tsTerritory_);
    }
    tabChanged(pages_->currentIndex());
    resize(720, 520);
}

SettingsDialog::~SettingsDialog() = default;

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
    cbExpEmpty_ = new QCheckBox(QStringLiteral("Экспорт только непустых строк"), page);
    cbExpEmpty_->setObjectName(QStringLiteral("cbExpEmpty"));
    layout->addWidget(cbExpEmpty_);

    auto* codes = new QGroupBox(QStringLiteral(" Настройка кодов "), page);
    auto* codesLayout = new QGridLayout(codes);
    cbKodZelmObl_ = new QComboBox(codes);
    cbKodZelmObl_->setObjectName(QStringLiteral("cbKodZelmObl"));
    cbKodRF_ = new QComboBox(codes);
    cbKodRF_->setObjectName(QStringLiteral("cbKodRF"));
    codesLayout->addWidget(new QLabel(QStringLiteral("Зелмская область:"), codes), 0, 0);
    codesLayout->addWidget(cbKodZelmObl_, 0, 1);
    codesLayout->addWidget(new QLabel(QStringLiteral("Российская Федерация:"), codes), 1, 0);
    codesLayout->addWidget(cbKodRF_, 1, 1);
    codesLayout->setColumnStretch(1, 1);
    layout->addWidget(codes);
    connect(cbKodZelmObl_, &QComboBox::activated, this, [this] {
        attempt([this] { ctx_.settings.set(db::key::KodZelmObl, cbKodZelmObl_->currentData().toString()); });
    });
    connect(cbKodRF_, &QComboBox::activated, this, [this] {
        attempt([this] { ctx_.settings.set(db::key::KodRF, cbKodRF_->currentData().toString()); });
    });

    cbMedVersion_ = new QCheckBox(QStringLiteral("Версия для отдела медицинской статистики ОГУЗ \"ЗОРВИК\""), page);
    cbMedVersion_->setObjectName(QStringLiteral("cbMedVersion"));
    layout->addWidget(cbMedVersion_);

    auto* gen = new QGroupBox(QStringLiteral(" Текущее значение счетчика "), page);
    auto* genLayout = new QHBoxLayout(gen);
    edGen_ = new QLineEdit(gen);
    edGen_->setObjectName(QStringLiteral("edGen"));
    edGen_->setMaxLength(10);
    btnGen_ = new QPushButton(LockedCaption, gen);
    btnGen_->setObjectName(QStringLiteral("btnGen"));
    btnGen_->setAutoDefault(false);
    btnMax_ = new QPushButton(QStringLiteral("Max + 1"), gen);
    btnMax_->setObjectName(QStringLiteral("btnMax"));
    btnMax_->setAutoDefault(false);
    genLayout->addWidget(edGen_, 1);
    genLayout->addWidget(btnGen_);
    genLayout->addWidget(btnMax_);
    layout->addWidget(gen);
    connect(btnGen_, &QPushButton::clicked, this, &SettingsDialog::generatorClick);
    connect(btnMax_, &QPushButton::clicked, this, &SettingsDialog::maxPlusOneClick);

    auto makeChoice = [&](const QString& title, const QStringList& items, QGroupBox*& box, QButtonGroup*& group,
                          const QString& name) {
        box = new QGroupBox(title, page);
        box->setObjectName(name);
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
               rgDotUsed_, dotUsed_, QStringLiteral("rgDotUsed"));
    makeChoice(QStringLiteral(" Экспорт "),
               {QStringLiteral("MS Office (Word, Excel)"), QStringLiteral("OpenOffice.org (Writer, Calc)")}, rgMsOo_,
               msOo_, QStringLiteral("rgMS_OO"));
    connect(msOo_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            officeChanged();
    });

    cbNewLpuB_ = new QCheckBox(QStringLiteral("Полные названия ЛПУ"), page);
    cbNewLpuB_->setObjectName(QStringLiteral("cbNewLpuB"));
    layout->addWidget(cbNewLpuB_);
    layout->addStretch();
}

void SettingsDialog::buildView(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    cbShowNstr_ = new QCheckBox(QStringLiteral("Отображать графу \"№ стр.\" (для многострочных таблиц)"), page);
    cbShowNstr_->setObjectName(QStringLiteral("cbShowNstr"));
    cbShowNstr_->setChecked(true);
    cbShowPerLpu_ = new QCheckBox(
        QStringLiteral("Отображать графы \"Период\", \"Год\", \"Учреждение\" (для многострочных таблиц)"), page);
    cbShowPerLpu_->setObjectName(QStringLiteral("cbShowPerLpu"));
    cbShowPerLpu_->setChecked(true);
    layout->addWidget(cbShowNstr_);
    layout->addWidget(cbShowPerLpu_);
    connect(cbShowNstr_, &QCheckBox::toggled, this, &SettingsDialog::viewChanged);
    connect(cbShowPerLpu_, &QCheckBox::toggled, this, &SettingsDialog::viewChanged);

    auto* colour = new QHBoxLayout;
    cbColorCells_ = new QCheckBox(QStringLiteral("Раскрасить ячейки с автоподсчетом"), page);
    cbColorCells_->setObjectName(QStringLiteral("cbColorCells"));
    colorPanel_ = new QWidget(page);
    auto* panel = new QHBoxLayout(colorPanel_);
    panel->setContentsMargins(0, 0, 0, 0);
    cbColor_ = new QComboBox(colorPanel_);
    cbColor_->setObjectName(QStringLiteral("ColorBox1"));
    for (const NamedColour& c : Colours)
        cbColor_->addItem(swatch(c.number), QString::fromUtf8(c.name), c.number);
    panel->addWidget(new QLabel(QStringLiteral("(в"), colorPanel_));
    panel->addWidget(cbColor_);
    panel->addWidget(new QLabel(QStringLiteral("цвет)"), colorPanel_));
    colour->addWidget(cbColorCells_);
    colour->addWidget(colorPanel_);
    colour->addStretch();
    layout->addLayout(colour);
    colorPanel_->setVisible(false);
    connect(cbColorCells_, &QCheckBox::toggled, this, &SettingsDialog::colorCellsChanged);

    auto* names = new QGroupBox(
        QStringLiteral(" Названия периодов (изменения вступают в силу после перезапуска программы) "), page);
    names->setObjectName(QStringLiteral("rgNazvPer"));
    auto* namesLayout = new QVBoxLayout(names);
    nazvPer_ = new QButtonGroup(names);
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(workspace::quarterNames(i == 1).join(QStringLiteral(", ")), names);
        nazvPer_->addButton(r, i);
        namesLayout->addWidget(r);
    }
    nazvPer_->button(0)->setChecked(true);
    connect(nazvPer_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            periodNamesChanged();
    });
    layout->addWidget(names);
    layout->addStretch();
}

QWidget* SettingsDialog::buildNavigator(QTableWidget* grid, std::vector<QToolButton*>& buttons, QToolButton*& insert,
                                  QToolButton*& remove, QWidget* parent)
{
    auto* nav = new QWidget(parent);
    auto* l = new QHBoxLayout(nav);
    l->setContentsMargins(0, 0, 0, 0);
    struct Spec {
        const char* name;
        const char* text;
        const char* hint;
    };
    const Spec specs[] = {{"First", "|<", "Первая запись"},  {"Prior", "<", "Предыдущая запись"},
                          {"Next", ">", "Следующая запись"}, {"Last", ">|", "Последняя запись"},
                          {"Insert", "+", "Добавить запись"}, {"Delete", "-", "Удалить запись"}};
    for (const Spec& s : specs) {
        auto* b = new QToolButton(nav);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setText(QString::fromLatin1(s.text));
        b->setToolTip(QString::fromUtf8(s.hint));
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
    connect(buttons[0], &QToolButton::clicked, grid, [move] { move(0); });
    connect(buttons[1], &QToolButton::clicked, grid, [grid, move] { move(grid->currentRow() - 1); });
    connect(buttons[2], &QToolButton::clicked, grid, [grid, move] { move(grid->currentRow() + 1); });
    connect(buttons[3], &QToolButton::clicked, grid, [grid, move] { move(grid->rowCount() - 1); });
    return nav;
}

void SettingsDialog::buildTerritory(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    gridLpu_ = makeGrid({QStringLiteral("Учреждение"), QStringLiteral("Код")}, QStringLiteral("DBGrid1"), page);
    layout->addWidget(gridLpu_, 1);
    auto* row = new QHBoxLayout;
    navLpu_ = buildNavigator(gridLpu_, navLpuButtons_, insertLpu_, deleteLpu_, page);
    navLpu_->setObjectName(QStringLiteral("DBNavigator1"));
    btnDelAll_ = new QPushButton(QStringLiteral("Удалить все записи"), page);
    btnDelAll_->setObjectName(QStringLiteral("btnDelAll"));
    btnDelAll_->setAutoDefault(false);
    btnApply_ = new QPushButton(QStringLiteral("При&менить"), page);
    btnApply_->setObjectName(QStringLiteral("btnApply"));
    btnApply_->setDefault(true);
    btnApply_->setEnabled(false);
    row->addWidget(navLpu_);
    row->addWidget(btnDelAll_);
    row->addStretch();
    row->addWidget(btnApply_);
    layout->addLayout(row);

    connect(gridLpu_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) {
                if (row != previousRow)
                    institutionMoved();
            });
    connect(gridLpu_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { institutionDoubleClicked(row); });
    connect(gridLpu_, &QTableWidget::cellChanged, this, [this](int row, int column) { renamed(gridLpu_, row, column); });
    connect(insertLpu_, &QToolButton::clicked, this, &SettingsDialog::insertInstitutionClick);
    connect(deleteLpu_, &QToolButton::clicked, this, &SettingsDialog::deleteInstitutionClick);
    connect(btnDelAll_, &QPushButton::clicked, this, &SettingsDialog::deleteAllClick);
    connect(btnApply_, &QPushButton::clicked, this, &SettingsDialog::applyClick);
}

void SettingsDialog::buildUnits(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    gridSvod_ = makeGrid({QStringLiteral("Название"), QStringLiteral("Код"), QStringLiteral("Состав")},
                         QStringLiteral("DBGrid2"), page);
    layout->addWidget(gridSvod_, 1);
    lblComposition_ = new QLabel(page);
    lblComposition_->setObjectName(QStringLiteral("lblComposition"));
    lblComposition_->setWordWrap(true);
    layout->addWidget(lblComposition_);
    auto* row = new QHBoxLayout;
    navSvod_ = buildNavigator(gridSvod_, navSvodButtons_, insertSvod_, deleteSvod_, page);
    navSvod_->setObjectName(QStringLiteral("DBNavigator2"));
    btnDelAllSvod_ = new QPushButton(QStringLiteral("Удалить все записи"), page);
    btnDelAllSvod_->setObjectName(QStringLiteral("btnDelAllSvod"));
    btnDelAllSvod_->setAutoDefault(false);
    row->addWidget(navSvod_);
    row->addWidget(btnDelAllSvod_);
    row->addStretch();
    layout->addLayout(row);

    connect(gridSvod_, &QTableWidget::currentCellChanged, this, [this] { unitMoved(); });
    connect(gridSvod_, &QTableWidget::cellChanged, this, [this](int row, int column) { renamed(gridSvod_, row, column); });
    connect(insertSvod_, &QToolButton::clicked, this, &SettingsDialog::insertUnitClick);
    connect(deleteSvod_, &QToolButton::clicked, this, &SettingsDialog::deleteUnitClick);
    connect(btnDelAllSvod_, &QPushButton::clicked, this, &SettingsDialog::deleteAllClick);
}

void SettingsDialog::loadSettings()
{
    db::SettingsStore& s = ctx_.settings;
    auto flag = [&s](const QString& key, QCheckBox* box) {
        if (auto v = s.value(key))
            box->setChecked(*v == QLatin1String("Y"));
    };
    flag(db::key::ExpEmpty, cbExpEmpty_);
    flag(db::key::MedVersion, cbMedVersion_);
    flag(db::key::NewLpuB, cbNewLpuB_);
    flag(db::key::ShowNstr, cbShowNstr_);
    flag(db::key::ShowPerLpu, cbShowPerLpu_);
    flag(db::key::ColorCells, cbColorCells_);
    if (auto v = s.value(db::key::DotUsed))
        dotUsed_->button(*v == QLatin1String("Y") ? 0 : 1)->setChecked(true);
    if (auto v = s.value(db::key::RgMsOo))
        msOo_->button(*v == QLatin1String("1") ? 1 : 0)->setChecked(true);
    if (auto v = s.value(db::key::NazvPer))
        nazvPer_->button(*v == QLatin1String("1") ? 1 : 0)->setChecked(true);
    const int colour = s.startup().cellsColor; // an unreadable value counts as absent
    int index = cbColor_->findData(colour);
    if (index < 0) {
        cbColor_->addItem(swatch(colour), QStringLiteral("Другой"), colour);
        index = cbColor_->count() - 1;
    }
    cbColor_->setCurrentIndex(index);
    colorCellsChanged();
    officeChanged();
}

void SettingsDialog::fillUnitCodes()
{
    const auto units = reference_->units(TerritoryOrder::ByCode, fullNames_);
    const QString region = ctx_.settings.startup().kodZelmObl.trimmed();
    const QString federation = ctx_.settings.startup().kodRF.trimmed();
    for (auto [box, current] : {std::pair{cbKodZelmObl_, region}, std::pair{cbKodRF_, federation}}) {
        const QSignalBlocker block(box);
        box->clear();
        for (const consolidation::Territory& t : units)
            box->addItem(t.displayName(fullNames_).trimmed(), t.a);
        box->setCurrentIndex(box->findData(current));
    }
}

void SettingsDialog::fillInstitutions(const QString& keepA)
{
    const bool was = filling_;
    filling_ = true;
    const auto list = reference_->institutions(cbSort_->isChecked() ? TerritoryOrder::ByName : TerritoryOrder::ByCode,
                                               fullNames_);
    const QSignalBlocker block(gridLpu_);
    gridLpu_->setRowCount(int(list.size()));
    int keep = list.empty() ? -1 : 0;
    for (int i = 0; i < int(list.size()); ++i) {
        const consolidation::Territory& t = list[std::size_t(i)];
        auto* name = new QTableWidgetItem(t.displayName(fullNames_).trimmed());
        name->setData(Qt::UserRole, t.a);
        gridLpu_->setItem(i, 0, name);
        gridLpu_->setItem(i, 1, readOnlyCell(t.c));
        if (t.a == keepA)
            keep = i;
    }
    gridLpu_->setCurrentCell(keep, 0);
    filling_ = was;
    updateDeleteAll();
}

void SettingsDialog::fillUnits(const QString& keepA)
{
    const bool was = filling_;
    filling_ = true;
    const auto list =
        reference_->units(cbSort_->isChecked() ? TerritoryOrder::ByName : TerritoryOrder::ByCode, fullNames_);
    {
        const QSignalBlocker block(gridSvod_);
        gridSvod_->setRowCount(int(list.size()));
        int keep = list.empty() ? -1 : 0;
        for (int i = 0; i < int(list.size()); ++i) {
            const consolidation::Territory& t = list[std::size_t(i)];
            auto* name = new QTableWidgetItem(t.displayName(fullNames_).trimmed());
            name->setData(Qt::UserRole, t.a);
            name->setData(Qt::UserRole + 1, t.a3);
            gridSvod_->setItem(i, 0, name);
            gridSvod_->setItem(i, 1, readOnlyCell(t.c));
            gridSvod_->setItem(i, 2, readOnlyCell(t.a3.trimmed()));
            if (t.a == keepA)
                keep = i;
        }
        gridSvod_->setCurrentCell(keep, 0);
    }
    filling_ = was;
    unitMoved();
    updateDeleteAll();
}

QString SettingsDialog::currentA(QTableWidget* grid) const
{
    const int row = grid->currentRow();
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
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->tabText(i) == caption && pages_->isTabVisible(i))
            pages_->setCurrentIndex(i);
}

QRadioButton* SettingsDialog::templateChoice(int index) const
{
    return radio(dotUsed_, index);
}

QRadioButton* SettingsDialog::officeChoice(int index) const
{
    return radio(msOo_, index);
}

QRadioButton* SettingsDialog::periodNamesChoice(int index) const
{
    return radio(nazvPer_, index);
}

void SettingsDialog::tabChanged(int index)
{
    QWidget* page = pages_->widget(index);
    cbSort_->setVisible(page == tsTerritory_ || page == tsSvod_);
    attempt([&] {
        if (page == tsTerritory_) {
            fillInstitutions(remembered_);
            pending_ = remembered_;
        } else if (page == tsSvod_) {
            fillUnits(currentA(gridSvod_));
        }
    });
}

void SettingsDialog::institutionMoved()
{
    if (filling_)
        return;
    const QString a = currentA(gridLpu_);
    if (a.isEmpty())
        return;
    remembered_ = a;
    pending_ = a;
    btnApply_->setEnabled(true);
}

void SettingsDialog::unitMoved()
{
    const int row = gridSvod_->currentRow();
    if (row < 0 || !gridSvod_->item(row, 0)) {
        lblComposition_->clear();
        return;
    }
    consolidation::Territory t;
    t.a3 = gridSvod_->item(row, 0)->data(Qt::UserRole + 1).toString();
    attempt([&] { lblComposition_->setText(reference_->compositionText(t, fullNames_)); });
}

void SettingsDialog::renamed(QTableWidget* grid, int row, int column)
{
    if (filling_ || column != 0 || !grid->item(row, 0))
        return;
    const QString a = grid->item(row, 0)->data(Qt::UserRole).toString();
    const QString name = grid->item(row, 0)->text();
    if (!attempt([&] { reference_->rename(a, name, fullNames_); })) {
        attempt([&] {
            fillInstitutions(currentA(gridLpu_));
            fillUnits(currentA(gridSvod_));
        });
        return;
    }
    attempt([&] { fillUnitCodes(); });
}

void SettingsDialog::applyClick()
{
    if (pending_.isEmpty())
        return;
    if (attempt([&] { ctx_.settings.set(db::key::LPUDefa, pending_); }))
        btnApply_->setEnabled(false);
}

void SettingsDialog::institutionDoubleClicked(int row)
{
    if (row < 0 || row >= gridLpu_->rowCount() || !gridLpu_->item(row, 0))
        return;
    const QString a = gridLpu_->item(row, 0)->data(Qt::UserRole).toString();
    remembered_ = a;
    pending_ = a;
    if (!attempt([&] { ctx_.settings.set(db::key::LPUDefa, a); }))
        return;
    btnApply_->setEnabled(false);
    accept();
}

void SettingsDialog::insertInstitutionClick()
{
    if (!ctx_.administrator)
        return;
    attempt([&] {
        QSet<QString> before;
        for (const consolidation::Territory& t : reference_->all())
            before.insert(t.a);
        consolidation::NewUnitDialog wizard(ctx_.db, ctx_.prompter, consolidation::UnitWizard::Mode::Territory,
                                           fullNames_, this);
        wizard.exec();
        QString added;
        for (const consolidation::Territory& t : reference_->institutions(TerritoryOrder::ByCode, fullNames_))
            if (!before.contains(t.a))
                added = t.a;
        fillInstitutions(added.isEmpty() ? currentA(gridLpu_) : added);
        if (!added.isEmpty())
            institutionMoved();
    });
}

void SettingsDialog::deleteInstitutionClick()
{
    const QString a = currentA(gridLpu_);
    if (!ctx_.administrator || a.isEmpty())
        return;
    if (ctx_.prompter.question(caption::Deletion, DeleteRecordQuestion, Buttons::OkCancel, Answer::Cancel)
        != Answer::Ok)
        return;
    const int row = gridLpu_->currentRow();
    attempt([&] {
        reference_->remove(a);
        fillInstitutions(QString());
        if (gridLpu_->rowCount() > 0)
            gridLpu_->setCurrentCell(std::min(row, gridLpu_->rowCount() - 1), 0);
        fillUnitCodes();
    });
}

void SettingsDialog::deleteAllClick()
{
    if (!ctx_.administrator)
        return;
    if (ctx_.prompter.question(caption::Deletion, DeleteAllQuestion, Buttons::OkCancel, Answer::Cancel) != Answer::Ok)
        return;
    BusyCursor busy;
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
        QSet<QString> before;
        for (const consolidation::Territory& t : reference_->all())
            before.insert(t.a);
        consolidation::NewUnitDialog wizard(ctx_.db, ctx_.prompter, consolidation::UnitWizard::Mode::Unit, fullNames_,
                                           this);
        wizard.exec();
        QString added;
        for (const consolidation::Territory& t : reference_->units(TerritoryOrder::ByCode, fullNames_))
            if (!before.contains(t.a))
                added = t.a;
        fillUnits(added.isEmpty() ? currentA(gridSvod_) : added);
        fillUnitCodes();
    });
}

void SettingsDialog::deleteUnitClick()
{
    const QString a = currentA(gridSvod_);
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
    bool any = false;
    try {
        any = !reference_->isEmpty();
    } catch (const db::DbError&) {
    }
    for (QPushButton* b : {btnDelAll_, btnDelAllSvod_}) {
        b->setVisible(shown);
        b->setEnabled(any);
    }
}

void SettingsDialog::setGeneratorLocked(bool locked)
{
    edGen_->setReadOnly(locked);
    btnMax_->setEnabled(!locked);
    btnGen_->setText(locked ? LockedCaption : UnlockedCaption);
}

void SettingsDialog::generatorClick()
{
    if (!ctx_.administrator)
        return;
    if (edGen_->isReadOnly()) {
        setGeneratorLocked(false);
        return;
    }
    const auto value = parseGeneratorValue(edGen_->text());
    if (!value) {
        ctx_.prompter.message(caption::Error, BadGeneratorText, MessageIcon::Error);
        return;
    }
    if (attempt([&] {
            setGenerator(ctx_.db, *value, ctx_.administrator);
            edGen_->setText(QString::number(generatorValue(ctx_.db)));
        }))
        setGeneratorLocked(true);
}

void SettingsDialog::maxPlusOneClick()
{
    if (!ctx_.administrator || edGen_->isReadOnly())
        return;
    attempt([&] { edGen_->setText(QString::number(generatorMaxPlusOne(ctx_.db))); });
}

void SettingsDialog::officeChanged()
{
    const bool openOffice = msOo_->checkedId() == 1;
    if (openOffice)
        dotUsed_->button(0)->setChecked(true);
    rgDotUsed_->setVisible(!openOffice);
}

void SettingsDialog::colorCellsChanged()
{
    colorPanel_->setVisible(cbColorCells_->isChecked());
}

void SettingsDialog::viewChanged()
{
    if (!filling_ && ctx_.applyView)
        ctx_.applyView(cbShowNstr_->isChecked(), cbShowPerLpu_->isChecked());
}

void SettingsDialog::periodNamesChanged()
{
    if (filling_)
        return;
    attempt([&] { workspace::renameQuarters(ctx_.db, nazvPer_->checkedId() == 1); });
}

bool SettingsDialog::closeQuery()
{
    if (!btnApply_->isEnabled())
        return true;
    pages_->setCurrentWidget(tsTerritory_);
    const Answer a = ctx_.prompter.question(SaveCaption, SaveTerritoryQuestion, Buttons::YesNoCancel, Answer::Yes);
    if (a == Answer::Cancel) {
        attempt([&] { fillInstitutions(remembered_); });
        return false;
    }
    if (a == Answer::Yes && !attempt([&] { ctx_.settings.set(db::key::LPUDefa, pending_); }))
        return false;
    btnApply_->setEnabled(false);
    return true;
}

void SettingsDialog::writeSettings()
{
    db::SettingsStore& s = ctx_.settings;
    s.set(db::key::RgMsOo, msOo_->checkedId() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    s.set(db::key::ExpEmpty, yn(cbExpEmpty_->isChecked()));
    s.set(db::key::DotUsed, yn(dotUsed_->checkedId() != 1));
    s.set(db::key::NazvPer, nazvPer_->checkedId() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    s.set(db::key::ShowNstr, yn(cbShowNstr_->isChecked()));
    s.set(db::key::ShowPerLpu, yn(cbShowPerLpu_->isChecked()));
    s.set(db::key::MedVersion, yn(cbMedVersion_->isChecked()));
    s.set(db::key::NewLpuB, yn(cbNewLpuB_->isChecked()));
    s.set(db::key::ColorCells, yn(cbColorCells_->isChecked()));
    s.set(db::key::CellsColor, QString::number(cbColor_->currentData().toInt()));
    s.flush();
}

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
        ctx_.state.setValue(ConfigWindowName, KeptSort, cbSort_->isChecked());
        ctx_.state.setValue(ConfigWindowName, KeptPage, pages_->currentWidget()->objectName());
    }
    closing_ = true;
    QDialog::done(result);
}

} // namespace vexa::settings
