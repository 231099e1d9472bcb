/*
 * Builds the main window's commands as hidden QActions from one table of specs, groups some of
 * them into sub-menus, and later applies the visibility, enabled state and hint of each command.
 * The constructor creates every action once, stores it in actions_ under its MainCommand, adds it
 * to the window so its shortcut works, and gives some of them icons from resources or from the
 * window's style. apply() takes a set of command states: it updates each listed action, then
 * decides which sub-menus show and moves the shared shortcuts between a plain command and its
 * sub-menu variant, so that one key sits on one action at a time. The menus are created with the
 * window as parent, and this code does not insert them into any menu bar or toolbar.
 */
#include "app/MainCommandSet.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace vexa::app {

// An empty hint falls back to the action's text without its '&' mnemonic markers, so "&Удалить
// данные..." shows "Удалить данные..." as its tooltip while the status tip stays empty. The text
// is copied first, so the action's own text keeps its markers.
void setHint(QAction* a, const QString& hint)
{
    a->setToolTip(hint.isEmpty() ? QString(a->text()).remove(QLatin1Char('&')) : hint);
    a->setStatusTip(hint);
}

// Unlike the QAction overload, an empty hint clears both tips with no fallback.
void setHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

namespace {

// One row of the table in the constructor; an empty key or hint means the action gets none.
struct Spec {
    MainCommand id;
    const char* name; // the action's object name
    QString text;
    QKeySequence key;
    QString hint;
    // Null when the action has no tool button caption; read as UTF-8 because captions such as
    // "Своды" are not Latin-1, while name is read as Latin-1.
    const char* shortText = nullptr; // the tool button's caption
};

} // namespace

MainCommandSet::MainCommandSet(QWidget* window) : QObject(window)
{
    // Ctrl+S is given to Svod only, and each array key only to its plain command; apply() later
    // moves these keys to the sub-menu variants, so at no point do two actions hold the same key.
    const Spec specs[] = {
        {MainCommand::Fill, "actFill", QStringLiteral("Заполнить &таблицу"), QKeySequence(Qt::Key_Insert),
         FillCommandHint},
        {MainCommand::Clear, "actClear", QStringLiteral("&Удалить данные..."), QKeySequence(Qt::CTRL | Qt::Key_Delete),
         {}},
        {MainCommand::ClearTable, "actClearTable", QStringLiteral("Очистить таблицу..."), {}, {}},
        {MainCommand::PreviousTable, "actPrevious", QStringLiteral("Предыдущая"), QKeySequence(Qt::Key_F7),
         QStringLiteral("Предыдущая таблица темы")},
        {MainCommand::NextTable, "actNext", QStringLiteral("Следующая"), QKeySequence(Qt::Key_F8),
         QStringLiteral("Следующая таблица темы")},
        {MainCommand::Control, "actControl", QStringLiteral("Контроль"), QKeySequence(Qt::Key_F2),
         QStringLiteral("Проверка данных таблицы по условиям контроля")},
        {MainCommand::InterFormControl, "actInterForm", QStringLiteral("Межформенный контроль"), {},
         QStringLiteral("Проверка данных по условиям межформенного контроля")},
        {MainCommand::InterYearControl, "actInterYear", QStringLiteral("Межгодовой контроль"), {},
         QStringLiteral("Проверка данных по условиям межгодового контроля")},
        {MainCommand::Autocalc, "actAutocalc", QStringLiteral("&Автоподсчет ячеек таблицы..."),
         QKeySequence(Qt::Key_F10), QStringLiteral("Подсчет ячеек текущей таблицы по формулам")},
        {MainCommand::AutocalcCell, "actAutocalcCell", QStringLiteral("Автоподсчет одной &ячейки..."),
         QKeySequence(Qt::Key_F11), QStringLiteral("Подсчет текущей ячейки по её формуле")},
        {MainCommand::ShowFormula, "actShowFormula", QStringLiteral("Показать формулу подсчета ячейки"),
         QKeySequence(Qt::CTRL | Qt::Key_F11), QStringLiteral("Формула, по которой подсчитывается текущая ячейка")},
        {MainCommand::ExportWord, "btnToWord", QStringLiteral("Экспорт таблицы в MS &Word"),
         QKeySequence(Qt::CTRL | Qt::Key_W), {}, "Word"},
        {MainCommand::ExportExcel, "btnToExcel", QStringLiteral("Экспорт таблицы в MS &Excel"),
         QKeySequence(Qt::CTRL | Qt::Key_E), {}, "Excel"},
        {MainCommand::ExportHtml, "btnToHtml", QStringLiteral("Экспорт таблицы в &Internet Explorer"),
         QKeySequence(Qt::CTRL | Qt::Key_I), QStringLiteral("Выгрузка текущей таблицы в Internet Explorer"), "HTML"},
        {MainCommand::Svod, "btnSvod", QStringLiteral("&Своды"), QKeySequence(Qt::CTRL | Qt::Key_S),
         QStringLiteral("Формирование сводов по территориям"), "Своды"},
        {MainCommand::SvodCurrent, "actSvodCurrent", QStringLiteral("По текущей &таблице"), {},
         QStringLiteral("Свод по текущей таблице")},
        {MainCommand::SvodGroup, "actSvodGroup", QStringLiteral("По &группе таблиц"), {},
         QStringLiteral("Свод по группе таблиц")},
        {MainCommand::SvodMenu, "actSvodPopup", QStringLiteral("&Своды"), {},
         QStringLiteral("Формирование сводов по территориям"), "Своды"},
        {MainCommand::RowArray, "actStrArray", QStringLiteral("Строчный &массив"), QKeySequence(Qt::CTRL | Qt::Key_M),
         QStringLiteral("Работа со строчными массивами")},
        {MainCommand::RowArrayCurrent, "actStrArrayCurrent", QStringLiteral("По текущей &таблице"), {}, {}},
        {MainCommand::RowArrayGroup, "actStrArrayGroup", QStringLiteral("По &группе таблиц"), {}, {}},
        {MainCommand::ColumnArray, "actGrArray", QStringLiteral("&Графный массив"), QKeySequence(Qt::CTRL | Qt::Key_G),
         QStringLiteral("Работа с графными массивами")},
        {MainCommand::ColumnArrayCurrent, "actGrArrayCurrent", QStringLiteral("По текущей &таблице"), {}, {}},
        {MainCommand::ColumnArrayGroup, "actGrArrayGroup", QStringLiteral("По &группе таблиц"), {}, {}},
        {MainCommand::AnalyticTable, "actCompare", QStringLiteral("&Аналитические таблицы"),
         QKeySequence(Qt::CTRL | Qt::Key_A), QStringLiteral("Работа с аналитическими таблицами")},
        {MainCommand::AnalyticTableCurrent, "actCompareCurrent", QStringLiteral("По текущей &таблице"), {}, {}},
        {MainCommand::AnalyticTableGroup, "actCompareGroup", QStringLiteral("По &группе таблиц"), {}, {}},
        {MainCommand::RowTimeArray, "actStrArrTime", QStringLiteral("Строчный временной &массив"), {},
         QStringLiteral("Работа со строчными временными массивами")},
        {MainCommand::RowTimeArrayCurrent, "actStrArrTimeCurrent", QStringLiteral("По текущей &таблице"), {}, {}},
        {MainCommand::RowTimeArrayGroup, "actStrArrTimeGroup", QStringLiteral("По &группе таблиц"), {}, {}},
        {MainCommand::TerritoryTimeArray, "actStrTerrTime", QStringLiteral("Территориальный временной массив"), {},
         QStringLiteral("Работа с территориальными временными массивами")},
        {MainCommand::TerritoryTimeArrayCurrent, "actStrTerrTimeCurrent", QStringLiteral("По текущей &таблице"), {},
         {}},
        {MainCommand::TerritoryTimeArrayGroup, "actStrTerrTimeGroup", QStringLiteral("По &группе таблиц"), {}, {}},
        {MainCommand::ExportData, "BtnExport", QStringLiteral("&Выгрузка данных..."), QKeySequence(Qt::Key_F4),
         QStringLiteral("Выгрузка данных в файл обмена"), "Выгрузка"},
        {MainCommand::ExportReference, "actExportSpr", QStringLiteral("Выгрузка справочников..."), {},
         QStringLiteral("Выгрузка справочников в файл обмена")},
        {MainCommand::ImportData, "BtnImport", QStringLiteral("&Загрузка данных..."), QKeySequence(Qt::Key_F5),
         QStringLiteral("Загрузка данных из файла обмена"), "Загрузка"},
        {MainCommand::ImportReference, "actImportSpr", QStringLiteral("Загрузка справочников..."), {},
         QStringLiteral("Загрузка справочников из файла обмена")},
        {MainCommand::MassImport, "actImportAll", QStringLiteral("Массовая загрузка данных..."), {},
         QStringLiteral("Загрузка всех файлов обмена папки")},
        {MainCommand::ExportStructure, "actExportStructure", QStringLiteral("Экспорт структуры таблиц"), {}, {}},
        {MainCommand::Settings, "BtnConfig", QStringLiteral("&Настройки"), QKeySequence(Qt::Key_F9),
         QStringLiteral("Настройки программы"), "Настройки"},
        {MainCommand::DefaultTerritory, "actLPUDefa", QStringLiteral("&Территория по умолчанию..."), {},
         QStringLiteral("Выбор территории, по которой ведется работа"), "..."},
        {MainCommand::Administrator, "actAdministrator", QStringLiteral("&Администратор"), {}, {}},
        {MainCommand::ChangeUser, "actChangeUser", QStringLiteral("Смена поль&зователя"), {}, {}},
        {MainCommand::ChangePassword, "actChangePassword", QStringLiteral("Смена паро&ля"), {}, {}},
        {MainCommand::CopyData, "actCopyData", QStringLiteral("С&копировать данные..."),
         QKeySequence(Qt::CTRL | Qt::Key_C), {}},
        {MainCommand::MoveData, "actMoveData", QStringLiteral("&Перенести данные..."), {}, {}},
        {MainCommand::ReportersList, "actListLPU", QStringLiteral("Список отчитавшихся территорий"), {},
         QStringLiteral("Территории, представившие данные текущей таблицы за отчетный период")},
        {MainCommand::FilledTablesList, "actListTbl", QStringLiteral("Список заполненных таблиц"),
         QKeySequence(Qt::CTRL | Qt::Key_F3), QStringLiteral("Таблицы темы, заполненные территорией за отчетный период")},
        {MainCommand::StrayRecords, "actUnnecRec", QStringLiteral("Поиск \"&лишних\" записей"), {}, {}},
        {MainCommand::ReportForms, "actTblExcel", QStringLiteral("Отчетные формы (MS Excel)"), {},
         QStringLiteral("Заполнение отчетных форм по шаблонам")},
        {MainCommand::CheckForms12Village, "actCheckF1", QStringLiteral("12-село"), {},
         QStringLiteral("Выгрузка формы 12-село на проверку")},
        {MainCommand::CheckForms12, "actCheckF2", QStringLiteral("12"), {},
         QStringLiteral("Выгрузка формы 12 на проверку")},
        {MainCommand::CheckForms14, "actCheckF3", QStringLiteral("14"), {},
         QStringLiteral("Выгрузка формы 14 на проверку")},
        {MainCommand::MedstatBlanks, "actMedstatBlanks", QStringLiteral("Выгрузка Медстата в бланки форм"), {},
         QStringLiteral("Заполнение бланков форм данными Медстата")},
        {MainCommand::ServiceMenu, "actServiceMenu", QStringLiteral("Служебные функции"), {}, {}},
        {MainCommand::YellowCells, "actYellowCells",
         QStringLiteral("Заполнение справочника \"желтых\" ячеек для Медстата"), {}, {}},
        {MainCommand::MedstatExport, "actMedstatExport", QStringLiteral("Выгрузка в Медстат"), {}, {}},
        {MainCommand::GenerateTables, "actGenTbl", QStringLiteral("Генерация таблиц ГСО..."), {}, {}},
        {MainCommand::AddSection, "actAddRazrez", QStringLiteral("Добавить разрез..."), {}, {}},
        {MainCommand::RemoveSection, "actDelRazrez", QStringLiteral("Удалить разрез..."), {}, {}},
        {MainCommand::ServiceColumns, "actGenSlFld",
         QStringLiteral("Формирование таблицы: добавление служебных полей..."), {}, {}},
    };
    for (const Spec& spec : specs) {
        // Each action has the window as its parent and owner; actions_ only keeps the pointers.
        auto* a = new QAction(spec.text, window);
        a->setObjectName(QString::fromLatin1(spec.name));
        // A row without a key sets no shortcut, so the action keeps its default empty one.
        if (!spec.key.isEmpty())
            a->setShortcut(spec.key);
        setHint(a, spec.hint);
        if (spec.shortText)
            a->setIconText(QString::fromUtf8(spec.shortText));
        // Every action starts hidden, and apply() decides what shows; the five table commands just
        // below are the only exceptions.
        a->setVisible(false);
        actions_[spec.id] = a;
        // Shortcuts work whether or not the menu is open.
        window->addAction(a);
    }
    // These five are visible before any state has been applied.
    for (MainCommand id : {MainCommand::Fill, MainCommand::Clear, MainCommand::ClearTable, MainCommand::PreviousTable,
                           MainCommand::NextTable})
        actions_[id]->setVisible(true);

    const std::pair<MainCommand, const char*> glyphs[] = {
        {MainCommand::Fill, ":/app/tools/insert.png"},
        {MainCommand::Clear, ":/app/tools/delete.png"},
        {MainCommand::PreviousTable, ":/app/tools/table-up.png"},
        {MainCommand::NextTable, ":/app/tools/table-down.png"},
    };
    // The glyphs come from compiled-in resources; a path with no resource behind it gives a null
    // icon and no error.
    for (const auto& [id, file] : glyphs)
        actions_[id]->setIcon(QIcon(QString::fromLatin1(file)));
    // The remaining icons come from the window's current style, so their look follows the
    // platform's theme.
    const QStyle* st = window->style();
    const std::pair<MainCommand, QStyle::StandardPixmap> icons[] = {
        {MainCommand::ExportWord, QStyle::SP_FileDialogDetailedView},
        {MainCommand::ExportExcel, QStyle::SP_FileDialogListView},
        {MainCommand::ExportHtml, QStyle::SP_DriveNetIcon},
        {MainCommand::Svod, QStyle::SP_FileDialogContentsView},
        {MainCommand::SvodMenu, QStyle::SP_FileDialogContentsView},
        {MainCommand::ExportData, QStyle::SP_ArrowUp},
        {MainCommand::ImportData, QStyle::SP_ArrowDown},
        {MainCommand::Settings, QStyle::SP_FileDialogInfoView},
    };
    for (const auto& [id, pixmap] : icons)
        actions_[id]->setIcon(st->standardIcon(pixmap));

    // The sub-menu of the two Svod variants; its entry starts hidden and apply() shows it whenever
    // SvodMenu is visible.
    consolidationMenu_ = new QMenu(QStringLiteral("&Своды"), window);
    consolidationMenu_->setObjectName(QStringLiteral("menuSvod"));
    consolidationMenu_->addAction(actions_[MainCommand::SvodCurrent]);
    consolidationMenu_->addAction(actions_[MainCommand::SvodGroup]);
    consolidationMenu_->menuAction()->setVisible(false);

    // Builds a hidden two-item sub-menu of a current-table variant and a group variant; all five
    // array kinds share this shape.
    auto arrayMenu = [&](const QString& title, const char* name, MainCommand current, MainCommand group) {
        auto* menu = new QMenu(title, window);
        menu->setObjectName(QString::fromLatin1(name));
        menu->addAction(actions_[current]);
        menu->addAction(actions_[group]);
        menu->menuAction()->setVisible(false);
        return menu;
    };
    rowArrayMenu_ = arrayMenu(QStringLiteral("Строчный &массив"), "menuStrArray", MainCommand::RowArrayCurrent,
                              MainCommand::RowArrayGroup);
    columnArrayMenu_ = arrayMenu(QStringLiteral("&Графный массив"), "menuGrArray", MainCommand::ColumnArrayCurrent,
                                 MainCommand::ColumnArrayGroup);
    analyticMenu_ = arrayMenu(QStringLiteral("&Аналитические таблицы"), "menuCompare",
                              MainCommand::AnalyticTableCurrent, MainCommand::AnalyticTableGroup);
    rowTimeMenu_ = arrayMenu(QStringLiteral("Строчный временной &массив"), "menuStrArrTime",
                             MainCommand::RowTimeArrayCurrent, MainCommand::RowTimeArrayGroup);
    territoryTimeMenu_ = arrayMenu(QStringLiteral("Территориальный временной массив"), "menuStrTerrTime",
                                   MainCommand::TerritoryTimeArrayCurrent, MainCommand::TerritoryTimeArrayGroup);

    // Holds the three form exports; apply() shows it whenever any one of them is visible.
    checkFormsMenu_ = new QMenu(QStringLiteral("Выгрузка форм на проверку"), window);
    checkFormsMenu_->setObjectName(QStringLiteral("menuCheckF"));
    for (MainCommand id : {MainCommand::CheckForms12Village, MainCommand::CheckForms12, MainCommand::CheckForms14})
        checkFormsMenu_->addAction(actions_[id]);
    checkFormsMenu_->menuAction()->setVisible(false);

    serviceMenu_ = new QMenu(QStringLiteral("Служебные функции"), window);
    serviceMenu_->setObjectName(QStringLiteral("menuServiceFunctions"));
    // ExportStructure is reachable only through this menu and its window-level shortcut, since no
    // other menu here holds it.
    for (MainCommand id : {MainCommand::YellowCells, MainCommand::MedstatExport, MainCommand::GenerateTables,
                           MainCommand::AddSection, MainCommand::RemoveSection, MainCommand::ServiceColumns,
                           MainCommand::ExportStructure})
        serviceMenu_->addAction(actions_[id]);
    serviceMenu_->menuAction()->setVisible(false);
}

void MainCommandSet::apply(const workspace::CommandStates& states)
{
    // Only commands present in states change; all others keep their previous visibility, enabled
    // state and hint. An unset hint leaves the current tips, while an empty one takes setHint's
    // fallback to the action's text.
    for (const auto& [id, state] : states) {
        // Every id in states must have an action here, because it is looked up with at() and not
        // find().
        QAction* a = actions_.at(id);
        a->setVisible(state.visible);
        a->setEnabled(state.enabled);
        if (state.hint)
            setHint(a, *state.hint);
    }
    // With group tables the sub-menu of the variants stands for "&Своды",
    // and Ctrl+S opens it.
    const bool variants = states.at(MainCommand::SvodMenu).visible;
    // SvodMenu must be present in states, because its visibility is read with at(); the variants
    // sub-menu follows that visibility.
    consolidationMenu_->menuAction()->setVisible(variants);
    QAction* plain = actions_.at(MainCommand::Svod);
    QAction* menu = actions_.at(MainCommand::SvodMenu);
    // The key goes to whichever of the two commands is in use, so Ctrl+S never sits on both at
    // once, which Qt would treat as an ambiguous shortcut and then fire neither.
    plain->setShortcut(variants ? QKeySequence() : QKeySequence(Qt::CTRL | Qt::Key_S));
    menu->setShortcut(variants ? QKeySequence(Qt::CTRL | Qt::Key_S) : QKeySequence());

    // The arrays likewise: with group tables their sub-menus stand for the
    // plain commands, and the shortcut goes to the current table's variant.
    const struct {
        // Each row names an array kind's sub-menu, its plain command, its current-table variant
        // and the key they share; an empty key leaves both without a shortcut.
        QMenu* menu;
        MainCommand plain, current;
        QKeySequence key;
    } arrays[] = {
        {rowArrayMenu_, MainCommand::RowArray, MainCommand::RowArrayCurrent, QKeySequence(Qt::CTRL | Qt::Key_M)},
        {columnArrayMenu_, MainCommand::ColumnArray, MainCommand::ColumnArrayCurrent,
         QKeySequence(Qt::CTRL | Qt::Key_G)},
        {analyticMenu_, MainCommand::AnalyticTable, MainCommand::AnalyticTableCurrent,
         QKeySequence(Qt::CTRL | Qt::Key_A)},
        {rowTimeMenu_, MainCommand::RowTimeArray, MainCommand::RowTimeArrayCurrent, QKeySequence()},
        {territoryTimeMenu_, MainCommand::TerritoryTimeArray, MainCommand::TerritoryTimeArrayCurrent, QKeySequence()},
    };
    // "Выгрузка форм на проверку" shows with its items; "Служебные функции"
    // as the rules say (the reserved user) and while it has an item to show.
    const auto shown = [&](MainCommand id) {
        // Unlike the loop above, a command absent from states counts as hidden here instead of
        // keeping its earlier visibility.
        const auto it = states.find(id);
        return it != states.end() && it->second.visible;
    };
    // Shown as soon as any one of the three exports is visible, and hidden when none is.
    checkFormsMenu_->menuAction()->setVisible(shown(MainCommand::CheckForms12Village) ||
                                             shown(MainCommand::CheckForms12) || shown(MainCommand::CheckForms14));
    // Read after the state loop above, so the items already carry their new visibility; the menu
    // stays hidden when ServiceMenu is allowed but every item in it is hidden.
    const QList<QAction*> serviceItems = serviceMenu_->actions();
    serviceMenu_->menuAction()->setVisible(
        shown(MainCommand::ServiceMenu) &&
        std::any_of(serviceItems.cbegin(), serviceItems.cend(), [](const QAction* a) { return a->isVisible(); }));

    for (const auto& a : arrays) {
        const auto current = states.find(a.current);
        // The sub-menu takes the plain command's place whenever its current-table variant is
        // visible; the group variant's state plays no part in this choice.
        const bool sub = current != states.end() && current->second.visible;
        a.menu->menuAction()->setVisible(sub);
        // Enabled only along with the current-table variant; the short-circuit keeps the iterator
        // from being dereferenced when that variant is absent from states.
        a.menu->menuAction()->setEnabled(sub && current->second.enabled);
        const auto plainState = states.find(a.plain);
        // The plain command's hint moves to the sub-menu entry that stands in for it.
        if (plainState != states.end() && plainState->second.hint)
            setHint(a.menu->menuAction(), *plainState->second.hint);
        // Same handover as with Ctrl+S: with RowArrayCurrent visible, Ctrl+M moves from RowArray
        // to RowArrayCurrent. For the two time arrays the key is empty, so both commands end up
        // without a shortcut.
        actions_.at(a.plain)->setShortcut(sub ? QKeySequence() : a.key);
        actions_.at(a.current)->setShortcut(sub ? a.key : QKeySequence());
    }
}

} // namespace vexa::app
