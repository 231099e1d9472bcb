/*
 * Builds the controls of the main window's panels, each inside its constructor, and hands them out
 * through accessors for the window to connect. TableGoToPanel lays out the form and table fields
 * either stacked or in one row. It turns clicks on "Перейти", Enter and leaving a field into its
 * own goToRequested and edited signals. UpperPanel holds a stacked TableGoToPanel wired to the
 * command set's previous- and next-table actions. PeriodPanel, TerritoryPanel and TableTitleStrip
 * each put their controls in one row. Each control is parented to its panel and is deleted with
 * it.
 */
#include "app/MainPanels.h"

#include "app/HelpCommands.h"
#include "app/MainCommandSet.h"
#include "app/MainGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexa::app {

// Returns a new raised, styled frame owned by `parent` with the given object name, in the same
// look that the three panel frames below set on themselves.
QFrame* panelFrame(QWidget* parent, const QString& name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    return f;
}

TableGoToPanel::TableGoToPanel(Shape shape, const QString& suffix, const QString& goName, QAction* previous,
                               QAction* next, QWidget* parent)
    : QWidget(parent)
{
    const bool stacked = shape == Shape::Stacked;
    form_ = new QLineEdit(this);
    form_->setObjectName(QStringLiteral("leForm") + suffix);
    // The form field takes at most 5 characters and the table field at most 4.
    form_->setMaxLength(5);
    table_ = new QLineEdit(this);
    table_->setObjectName(QStringLiteral("leTbl") + suffix);
    table_->setMaxLength(4);
    // Both fields get one fixed width: six zeros plus 16 pixels, so they line up in the stacked
    // grid and hold their longest texts.
    for (QLineEdit* e : {form_, table_})
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    auto* go = new QPushButton(QStringLiteral("Перейти"), this);
    go->setObjectName(goName);
    // Enter in the fields already emits goToRequested through returnPressed, so the button is kept
    // from being an auto-default button as well.
    go->setAutoDefault(false);
    auto* up = new QToolButton(this);
    up->setObjectName(QStringLiteral("BtnUp") + suffix);
    // The tool button takes its icon, text and enabled state from the action and triggers it. This
    // panel therefore steps exactly as the menu's previous- and next-table commands do, and
    // follows their enabled state.
    up->setDefaultAction(previous);
    auto* down = new QToolButton(this);
    down->setObjectName(QStringLiteral("BtnDown") + suffix);
    down->setDefaultAction(next);
    for (QToolButton* b : {up, down}) {
        // Icons are 24 px in the stacked shape and 20 px in the row.
        b->setIconSize(stacked ? QSize(24, 24) : QSize(20, 20));
        b->setAutoRaise(true);
    }
    auto* formLabel = new QLabel(QStringLiteral("Форма"), this);
    formLabel->setBuddy(form_);
    auto* tableLabel = new QLabel(QStringLiteral("Таблица"), this);
    tableLabel->setBuddy(table_);

    // Only the stacked shape gets hints; the row shape is left without them.
    if (stacked) {
        setHint(form_, QStringLiteral("Номер формы"));
        setHint(table_, QStringLiteral("Номер таблицы формы"));
        setHint(go, QStringLiteral("Перейти к таблице по номерам формы и таблицы"));
        // Labels and fields fill rows 0 and 1; the three buttons span both columns in row 2. Row 3
        // takes the spare height so the controls keep to the top.
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(4);
        grid->addWidget(formLabel, 0, 0);
        grid->addWidget(form_, 0, 1);
        grid->addWidget(tableLabel, 1, 0);
        grid->addWidget(table_, 1, 1);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(2);
        buttons->addWidget(go);
        buttons->addWidget(up);
        buttons->addWidget(down);
        grid->addLayout(buttons, 2, 0, 1, 2);
        grid->setRowStretch(3, 1);
    } else {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        // In the row shape all seven controls share one line in this order, with no stretch.
        for (QWidget* w : std::initializer_list<QWidget*>{formLabel, form_, tableLabel, table_, go, up, down})
            row->addWidget(w);
    }

    // The button and Enter in either field all lead to goToRequested. Enter in a field also ends
    // the editing, so it emits edited too, as leaving the field does.
    connect(go, &QPushButton::clicked, this, &TableGoToPanel::goToRequested);
    for (QLineEdit* e : {form_, table_}) {
        connect(e, &QLineEdit::returnPressed, this, &TableGoToPanel::goToRequested);
        connect(e, &QLineEdit::editingFinished, this, &TableGoToPanel::edited);
    }
}

QString TableGoToPanel::formText() const
{
    return form_->text();
}

QString TableGoToPanel::tableText() const
{
    return table_->text();
}

void TableGoToPanel::setTexts(const QString& form, const QString& table)
{
    // setText does not emit editingFinished, so copying the texts from the other panel raises no
    // edited here and the two panels do not echo each other.
    form_->setText(form);
    table_->setText(table);
}

UpperPanel::UpperPanel(const MainCommandSet& c, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel1"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);

    // Tool bar.
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("Panel6"));
    toolBar_->setIconSize(QSize(20, 20));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Every group ends with a separator, so one also stands between Settings and the check box
    // added after the loop.
    const std::initializer_list<MainCommand> groups[] = {
        {MainCommand::Fill, MainCommand::Clear},
        {MainCommand::ExportWord, MainCommand::ExportExcel, MainCommand::ExportHtml},
        {MainCommand::Svod, MainCommand::SvodMenu, MainCommand::ExportData, MainCommand::ImportData,
         MainCommand::Settings},
    };
    for (const auto& group : groups) {
        for (MainCommand id : group)
            toolBar_->addAction(c[id]);
        toolBar_->addSeparator();
    }
    // The check box is parented to the tool bar and placed after its actions as a widget.
    nonEmptyRows_ = new QCheckBox(QStringLiteral("Экспорт только непустых строк"), toolBar_);
    nonEmptyRows_->setObjectName(QStringLiteral("cbOnlyEmptyRow"));
    setHint(nonEmptyRows_, QStringLiteral("Документы по таблице без строк, в которых нет данных"));
    toolBar_->addWidget(nonEmptyRows_);
    layout->addWidget(toolBar_);

    // Theme.
    auto* themeRow = new QHBoxLayout;
    auto* themeLabel = new QLabel(QStringLiteral("Тема:"), this);
    theme_ = new QComboBox(this);
    theme_->setObjectName(QStringLiteral("cbGrp"));
    // The combo's width comes from a minimum of 30 characters rather than from its longest item,
    // and its popup shows up to 25 items before scrolling.
    theme_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    theme_->setMinimumContentsLength(30);
    theme_->setMaxVisibleItems(25);
    setHint(theme_, QStringLiteral("Тема: группа отчетных таблиц с общей периодичностью"));
    themeLabel->setBuddy(theme_);
    periodicity_ = new QLabel(this);
    periodicity_->setObjectName(QStringLiteral("lblPeriod"));
    // The label is never narrower than the word "полугодие" plus 8 pixels, whatever periodicity it
    // shows.
    periodicity_->setMinimumWidth(periodicity_->fontMetrics().horizontalAdvance(QStringLiteral("полугодие")) + 8);
    QFont bold = periodicity_->font();
    bold.setBold(true);
    periodicity_->setFont(bold);
    themeRow->addWidget(themeLabel);
    // Stretch 1 gives the theme combo the spare width of the row.
    themeRow->addWidget(theme_, 1);
    themeRow->addSpacing(12);
    themeRow->addWidget(new QLabel(QStringLiteral("Периодичность:"), this));
    themeRow->addWidget(periodicity_);
    layout->addLayout(themeRow);

    // Table list, holiday picture, go-to fields.
    auto* body = new QHBoxLayout;
    tables_ = new QListWidget(this);
    tables_->setObjectName(QStringLiteral("DBGridEh1"));
    tables_->setAlternatingRowColors(true);
    tables_->setUniformItemSizes(true);
    setHint(tables_, QStringLiteral("Таблицы темы: двойной щелчок или Enter открывает таблицу"));
    body->addWidget(tables_, 1);
    // A fixed 92×68 label that starts hidden and is top-aligned, so showing it takes width from
    // the list but not height from the row.
    holiday_ = new QLabel(this);
    holiday_->setObjectName(QStringLiteral("Panel8"));
    holiday_->setAlignment(Qt::AlignCenter);
    holiday_->setFixedSize(92, 68);
    holiday_->hide();
    body->addWidget(holiday_, 0, Qt::AlignTop);
    // An empty suffix leaves the names "leForm", "leTbl", "BtnUp" and "BtnDown" as they are;
    // "Button3" names its button.
    goTo_ = new TableGoToPanel(TableGoToPanel::Shape::Stacked, QString(), QStringLiteral("Button3"),
                               c[MainCommand::PreviousTable], c[MainCommand::NextTable], this);
    body->addWidget(goTo_);
    // Stretch 1 gives the list row all of the panel's spare height.
    layout->addLayout(body, 1);
}

PeriodPanel::PeriodPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel3"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    auto* periodLabel = new QLabel(QStringLiteral("Отчетный период:"), this);
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("ComboBox1"));
    period_->setMaxVisibleItems(19);
    period_->setMinimumContentsLength(12);
    setHint(period_, QStringLiteral("Отчетный период"));
    periodLabel->setBuddy(period_);
    year_ = new QSpinBox(this);
    year_->setObjectName(QStringLiteral("RxSEdit1"));
    // Years from 1990 to 2099.
    year_->setRange(1990, 2099);
    // Without keyboard tracking, valueChanged comes on Enter, on focus loss or on the arrows, not
    // on each typed digit, so typing a year gives one change.
    year_->setKeyboardTracking(false);
    // Wide enough for five digits, plus 36 pixels for the arrows.
    year_->setMinimumWidth(year_->fontMetrics().horizontalAdvance(QStringLiteral("20000")) + 36);
    setHint(year_, QStringLiteral("Отчетный год"));
    auto* yearLabel = new QLabel(QStringLiteral("год"), this);
    periodOnly_ = new QCheckBox(QStringLiteral("Отображать данные только за отчетный период"), this);
    periodOnly_->setObjectName(QStringLiteral("CheckBox1"));
    // Starts checked, so the grid begins limited to the reporting period.
    periodOnly_->setChecked(true);
    setHint(periodOnly_, QStringLiteral("Без флажка таблица показывает записи всех периодов и лет"));
    row->addWidget(periodLabel);
    row->addWidget(period_);
    row->addWidget(year_);
    row->addWidget(yearLabel);
    row->addSpacing(12);
    row->addWidget(periodOnly_);
    row->addStretch(1);
}

TerritoryPanel::TerritoryPanel(QAction* defaultTerritory, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel5"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    auto* label = new QLabel(QStringLiteral("Территория:"), this);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("lblLPUDefa"));
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    name_->setStyleSheet(QStringLiteral("color: #1f4e79;"));
    setHint(name_, QStringLiteral("Территория по умолчанию: новые записи получают её код"));
    territoryOnly_ = new QCheckBox(QStringLiteral("Отображать данные только по выбранной территории"), this);
    territoryOnly_->setObjectName(QStringLiteral("cbLpu"));
    setHint(territoryOnly_, QStringLiteral("Без флажка таблица показывает записи всех территорий"));
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("btnLPUDefa"));
    button->setDefaultAction(defaultTerritory);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    row->addWidget(label);
    row->addWidget(name_);
    row->addWidget(button);
    row->addSpacing(16);
    row->addWidget(territoryOnly_);
    row->addStretch(1);
    // Two hidden progress bars, each at most 160 pixels wide. gauge_ keeps only the first one,
    // "Gauge1", because the test sets it only while it is still null; no field keeps "Gauge2".
    for (const char* name : {"Gauge1", "Gauge2"}) {
        auto* gauge = new QProgressBar(this);
        gauge->setObjectName(QString::fromLatin1(name));
        gauge->setMaximumWidth(160);
        gauge->hide();
        row->addWidget(gauge);
        if (!gauge_)
            gauge_ = gauge;
    }
}

TableTitleStrip::TableTitleStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel7"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("lblTbl"));
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    // The title is bold at 1.1 times the label's point size.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.1);
    title_->setFont(titleFont);
    // Word wrap together with an ignored horizontal size policy lets the layout set the title's
    // width, so a long title wraps onto more lines instead of widening the strip.
    title_->setWordWrap(true);
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    comments_ = new QToolButton(this);
    comments_->setObjectName(QStringLiteral("SpeedButton2"));
    comments_->setText(CommentsButtonText);
    comments_->setIcon(QIcon(QStringLiteral(":/app/tools/comment.png")));
    comments_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    comments_->setAutoRaise(true);
    setHint(comments_, QStringLiteral("Комментарии к заполнению текущей таблицы"));
    // The comments button starts hidden.
    comments_->hide();
    // The navigator on the table's rows stands right above them.
    navigator_ = new GridNavigator(this);
    navigator_->setObjectName(QStringLiteral("DBNavigator1"));
    row->addWidget(title_, 1);
    row->addWidget(comments_);
    row->addSpacing(8);
    // The title takes all spare width (stretch 1), which keeps the navigator at the right end,
    // centred vertically.
    row->addWidget(navigator_, 0, Qt::AlignVCenter);
}

} // namespace vexa::app
