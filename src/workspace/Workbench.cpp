/*
 * Keeps the main window's working state and derives from it the current theme, table, period,
 * territory and report key, plus the visibility, enablement and hint of the main commands.
 * Settings, lookup sets and the period table are reached through the shared data. The launcher and
 * clock fall back to built-in defaults when none was set. commandStates() combines the model facts
 * in facts_, the panel check boxes in filters_, the catalog's group tables, the current theme and
 * the user's rights into one CommandStates map. userCommandStates() is a free function, so the
 * three user commands can be decided from two flags alone.
 */
#include "workspace/Workbench.h"

#include "common/Clock.h"
#include "common/Launcher.h"
#include "db/Settings.h"
#include "workspace/AccessRights.h"
#include "workspace/SharedData.h"
#include "workspace/TableModel.h"

namespace vexa::workspace {

// Only stores its arguments and reads nothing, so the workbench can be built before the shared
// data is open; the accessors below check isOpen() where they need it.
Workbench::Workbench(std::function<db::Database&()> database, SharedData& shared, const AccessRights& rights,
                     Prompter& prompter, WindowState& state, QString programFolder)
    : database_(std::move(database))
    , shared_(shared)
    , rights_(rights)
    , prompter_(prompter)
    , state_(state)
    , programFolder_(std::move(programFolder))
{
}

// Defined here rather than in the header, where the included types are complete, so owned members
// such as the lazily made launcher can be destroyed.
Workbench::~Workbench() = default;

bool Workbench::isOpen() const
{
    return shared_.isOpen();
}

db::SettingsStore& Workbench::settings() const
{
    return shared_.settings();
}

db::LookupSets& Workbench::lookups() const
{
    return shared_.lookups();
}

PeriodTable& Workbench::periods() const
{
    return shared_.periods();
}

// A launcher set from outside takes precedence; otherwise an XdgLauncher is created on the first
// call and reused by later calls, which is why this const method can fill ownLauncher_.
Launcher& Workbench::launcher() const
{
    if (launcher_)
        return *launcher_;
    if (!ownLauncher_)
        ownLauncher_ = std::make_unique<XdgLauncher>();
    return *ownLauncher_;
}

const Clock& Workbench::clock() const
{
    // A function-local static, so it is built once and shared by every workbench that has no clock
    // of its own.
    static const SystemClock system;
    return clock_ ? *clock_ : system;
}

const ThemeInfo* Workbench::theme() const
{
    // A negative index or one past the catalog's theme list gives nullptr instead of reading
    // outside the list.
    if (themeIndex_ < 0 || themeIndex_ >= int(catalog_.themes().size()))
        return nullptr;
    return &catalog_.themes()[std::size_t(themeIndex_)];
}

bool Workbench::isMedstatTheme() const
{
    const ThemeInfo* t = theme();
    // The stored code is trimmed first, so a code padded with spaces still matches; no theme means
    // not the yearly theme.
    return t && t->code.trimmed() == MedstatThemeNumber;
}

const TableInfo* Workbench::table() const
{
    // The pointer refers to the model's own layout, so after a later loadTable() it shows the new
    // table, not a copy of the old one.
    if (!model_ || !model_->hasTable())
        return nullptr;
    return &model_->table();
}

std::optional<QString> Workbench::periodCode() const
{
    // Periods can only be looked up while the shared data is open; otherwise the remembered entry
    // name is resolved through the period table on each call.
    if (!isOpen())
        return std::nullopt;
    return periods().codeOfEntry(periodName_);
}

void Workbench::setPeriod(int position, const QString& name)
{
    // Only remembers the entry; its code is worked out later by periodCode(), so a period table
    // reloaded in between is taken into account.
    periodPosition_ = position;
    periodName_ = name;
}

QString Workbench::territory() const
{
    if (!isOpen())
        return {};
    // LPUDefa is read from the settings on every call and trimmed; a closed database or a missing
    // key gives an empty territory.
    const std::optional<QString> code = settings().value(db::key::LPUDefa);
    return code ? code->trimmed() : QString();
}

ReportKey Workbench::currentKey() const
{
    ReportKey key;
    // Without a loaded table the key keeps its default table; a period without a code becomes an
    // empty string, and multiRow is false when no model is loaded.
    if (const TableInfo* t = table())
        key.table = *t;
    key.territory = territory();
    key.period = periodCode().value_or(QString());
    key.year = year_;
    key.multiRow = model_ && model_->hasTable() && model_->layout().multiRow;
    return key;
}

void Workbench::refreshPasswordSystem()
{
    // Without a probe the last known state of the password system is kept unchanged.
    if (passwordSystemProbe_)
        passwordSystemOn_ = passwordSystemProbe_();
}

CommandStates Workbench::commandStates() const
{
    CommandStates s;
    const bool loaded = facts_.loaded;
    const bool view = loaded && facts_.mayView;
    const bool medstat = isMedstatTheme();
    const bool groups = !catalog_.groupTables().empty();
    // A subsystem's command is shown once it has its work.
    auto set = [&](MainCommand id, bool visible, bool enabled, std::optional<QString> hint = std::nullopt) {
        // A subsystem command is visible only when it is attached. The table's own commands below
        // are assigned directly and skip this check.
        s[id] = CommandState{isAttached(id) && visible, enabled, std::move(hint)};
    };

    // The table's own commands. "&Удалить данные..." needs both check boxes
    // of the period and territory panels checked (as shown) and a row.
    QString clearHint = ClearEnabledHint;
    bool clearOn = true;
    // The check boxes are tested before the rows, so with one box unchecked and 5 rows the hint is
    // NeedsBoxesHint; with both boxes checked and 0 rows it is NeedsRowsHint.
    if (!filters_.periodOnly || !filters_.territoryOnly) {
        clearOn = false;
        clearHint = NeedsBoxesHint;
    } else if (facts_.rows <= 0) {
        clearOn = false;
        clearHint = NeedsRowsHint;
    }
    // The table's position among the catalog count decides whether the previous and next table
    // commands are enabled.
    const TableStep step = TableCatalog::stateAt(facts_.count, facts_.position);
    // Fill is enabled whenever a table is loaded, even with no rows, since filling is how the
    // first rows appear.
    s[MainCommand::Fill] = {true, loaded, std::nullopt};
    s[MainCommand::Clear] = {true, loaded && clearOn, clearHint};
    s[MainCommand::ClearTable] = {true, loaded && facts_.rows > 0, std::nullopt};
    s[MainCommand::PreviousTable] = {true, step.canPrevious, std::nullopt};
    s[MainCommand::NextTable] = {true, step.canNext, std::nullopt};

    // Control and autocalc: the inter-form, inter-year and one-cell
    // commands belong to the theme "999".
    set(MainCommand::Control, true, view);
    set(MainCommand::Autocalc, true, view);
    set(MainCommand::AutocalcCell, medstat, view);
    set(MainCommand::ShowFormula, medstat, view);
    set(MainCommand::InterFormControl, medstat, medstat);
    set(MainCommand::InterYearControl, medstat, medstat);

    // Documents: both boxes of the period and territory panels checked.
    const bool exportOn = view && periodAndTerritoryChecked();
    set(MainCommand::ExportWord, true, exportOn,
        exportOn ? QStringLiteral("Выгрузка текущей таблицы в MS Word с последующей возможностью "
                                  "сохранения в файл, печати и т.д.")
                 : NeedsBoxesHint);
    set(MainCommand::ExportExcel, true, exportOn,
        exportOn ? QStringLiteral("Выгрузка текущей таблицы в MS Excel с последующей возможностью "
                                  "сохранения в файл, печати и т.д.")
                 : NeedsBoxesHint);
    set(MainCommand::ExportHtml, true, exportOn, QStringLiteral("Выгрузка текущей таблицы в Internet Explorer"));

    // "&Своды": with group tables the sub-menu of the two variants (its
    // tool button and Ctrl+S), else the plain command.
    const bool svodAttached = isAttached(MainCommand::SvodCurrent) || isAttached(MainCommand::Svod);
    // With group tables the plain command is hidden and disabled and the sub-menu takes its place;
    // either command being attached is enough to show whichever one applies.
    s[MainCommand::Svod] = {svodAttached && !groups, loaded && !groups, std::nullopt};
    s[MainCommand::SvodMenu] = {svodAttached && groups, loaded, std::nullopt};
    set(MainCommand::SvodCurrent, true, loaded);
    set(MainCommand::SvodGroup, true, true);

    // Analytic arrays: a table of the kind "свод:_сумма", multi-row except
    // for the time arrays; with group tables each opens the sub-menu of its
    // two variants.
    const bool sumOn = loaded && facts_.sumKind;
    // Row, column and analytic arrays need a summary table that is also multi-row; the two time
    // arrays need only the summary kind.
    const bool arraysOn = sumOn && facts_.multiRow;
    const struct {
        MainCommand plain, current, group;
        QString hint, currentHint, groupHint;
        bool multiRow = true;
    } arrays[] = {
        {MainCommand::RowArray, MainCommand::RowArrayCurrent, MainCommand::RowArrayGroup,
         QStringLiteral("Работа со строчными массивами"),
         QStringLiteral("Формирование выборок по конкретной строке для текущей таблицы"),
         QStringLiteral("Формирование выборок по конкретной строке для таблиц, полученных на основе других таблиц")},
        {MainCommand::ColumnArray, MainCommand::ColumnArrayCurrent, MainCommand::ColumnArrayGroup,
         QStringLiteral("Работа с графными массивами"),
         QStringLiteral("Формирование выборок по конкретной графе для текущей таблицы"),
         QStringLiteral("Формирование выборок по конкретной графе для таблиц, полученных на основе других таблиц")},
        {MainCommand::AnalyticTable, MainCommand::AnalyticTableCurrent, MainCommand::AnalyticTableGroup,
         QStringLiteral("Работа с аналитическими таблицами"),
         QStringLiteral("Формирование выборок (сравнительных показателей) по конкретной ячейке для текущей таблицы"),
         QStringLiteral("Формирование выборок (сравнительных показателей) по конкретной ячейке для таблиц, "
                        "полученных на основе других таблиц")},
        {MainCommand::RowTimeArray, MainCommand::RowTimeArrayCurrent, MainCommand::RowTimeArrayGroup,
         QStringLiteral("Работа со строчными временными массивами"),
         QStringLiteral("Формирование временных выборок по конкретной строке для текущей таблицы"),
         QStringLiteral("Формирование временных выборок по конкретной строке для таблиц, полученных на основе "
                        "других таблиц"),
         false},
        {MainCommand::TerritoryTimeArray, MainCommand::TerritoryTimeArrayCurrent,
         MainCommand::TerritoryTimeArrayGroup, QStringLiteral("Работа с территориальными временными массивами"),
         QStringLiteral("Формирование территориальных временных выборок по конкретной ячейке для текущей таблицы"),
         QStringLiteral("Формирование территориальных временных выборок по конкретной ячейке для таблиц, "
                        "полученных на основе других таблиц"),
         false},
    };
    for (const auto& a : arrays) {
        // For example, a summary table that is not multi-row disables the row array with
        // ArraysNeedSumTableHint but enables both time arrays with their own hints. The plain
        // variant shows without group tables, the current and group variants with them.
        const bool on = a.multiRow ? arraysOn : sumOn;
        const QString& off = a.multiRow ? ArraysNeedSumTableHint : TimeArraysNeedSumTableHint;
        set(a.plain, !groups, on, on ? a.hint : off);
        set(a.current, groups, on, on ? a.currentHint : off);
        set(a.group, groups, on, on ? a.groupHint : off);
    }

    // These commands are enabled at all times; only attachment decides whether they are shown.
    for (MainCommand id : {MainCommand::ExportData, MainCommand::ExportReference, MainCommand::ImportData,
                           MainCommand::ImportReference, MainCommand::MassImport, MainCommand::Settings,
                           MainCommand::DefaultTerritory})
        set(id, true, true);
    set(MainCommand::ExportStructure, false, true);

    // Copy and move: always in the yearly theme, else with a row to start from.
    const bool transferOn = loaded && (medstat || facts_.rows > 0);
    set(MainCommand::CopyData, true, transferOn,
        transferOn ? QStringLiteral("Копирование данных текущей таблицы на другую территорию или на другой "
                                    "отчетный период")
                   : NeedsRowsHint);
    set(MainCommand::MoveData, true, transferOn,
        transferOn ? QStringLiteral("Перенос данных текущей таблицы на другую территорию или на друой отчетный период")
                   : NeedsRowsHint);
    set(MainCommand::ReportersList, true, view);
    set(MainCommand::FilledTablesList, true, loaded);
    set(MainCommand::StrayRecords, false, true);

    // Report forms, the forms for verification and the blank-filling program.
    for (MainCommand id : {MainCommand::ReportForms, MainCommand::CheckForms12Village, MainCommand::CheckForms12,
                           MainCommand::CheckForms14, MainCommand::MedstatBlanks})
        set(id, true, true);
    // "Служебные функции": the reserved user's sub-menu; of its items only
    // the yellow cells are ever shown.
    s[MainCommand::ServiceMenu] = {rights_.seesServiceMenu(), true, std::nullopt};
    set(MainCommand::YellowCells, true, true);
    // These service-menu items stay hidden even though they are enabled, so only the yellow cells
    // item above can appear.
    for (MainCommand id : {MainCommand::MedstatExport, MainCommand::GenerateTables, MainCommand::AddSection,
                           MainCommand::RemoveSection, MainCommand::ServiceColumns})
        set(id, false, true);

    // The three user commands depend only on the administrator right and on whether the password
    // system is on, as last read by refreshPasswordSystem().
    const UserCommandStates users = userCommandStates(rights_.isAdministrator(), passwordSystemOn_);
    set(MainCommand::Administrator, true, users.administrator.enabled, users.administrator.hint);
    set(MainCommand::ChangeUser, true, users.changeUser.enabled, users.changeUser.hint);
    set(MainCommand::ChangePassword, true, users.changePassword.enabled, users.changePassword.hint);
    return s;
}

// All three commands are always visible. Administrator is enabled only for administrators, change
// user only with the password system on, and change password only for non-administrators. For
// example, an administrator with the system off gets Administrator enabled and the other two
// disabled, with change password hinting to turn the system on.
UserCommandStates userCommandStates(bool administrator, bool passwordSystemOn)
{
    UserCommandStates s;
    s.administrator.visible = true;
    s.administrator.enabled = administrator;
    s.administrator.hint = administrator ? QStringLiteral("Изменение уровней прав доступа, имен пользователей, паролей")
                                         : QStringLiteral("У Вас нет прав администратора");
    s.changeUser.visible = true;
    s.changeUser.enabled = passwordSystemOn;
    s.changeUser.hint = passwordSystemOn
                            ? QStringLiteral("Вход в программу под другим именем")
                            : QStringLiteral("Для входа в программу под другим именем включите систему паролей");
    s.changePassword.visible = true;
    // An administrator changes passwords through the Administrator item, so this command is off
    // for them; the hint below points there only when the password system is on.
    s.changePassword.enabled = !administrator;
    if (s.changePassword.enabled)
        s.changePassword.hint = QStringLiteral("Изменение пароля на вход в программу");
    else if (passwordSystemOn)
        s.changePassword.hint = QStringLiteral("Для изменения пароля воспользуйтесь пунктом \"Администратор\"");
    else
        s.changePassword.hint = QStringLiteral("Для изменения пароля на вход в программу включите систему паролей");
    return s;
}

} // namespace vexa::workspace
