#pragma once
// The commands of the main window. The window places them (menus, tool bar,
// shortcuts); the Workbench decides which are shown and enabled and with
// which hint; each subsystem gives the commands of its own their work.

#include <QString>

#include <map>
#include <optional>

namespace vexa::workspace {

enum class MainCommand {
    // The table's own commands.
    Fill,             // "Заполнить &таблицу" (Insert)
    Clear,            // "&Удалить данные..." (Ctrl+Del)
    ClearTable,       // the grid's pop-up "Очистить таблицу..." (list tables)
    PreviousTable,    // "Предыдущая" (F7)
    NextTable,        // "Следующая" (F8)
    // Control and autocalc.
    Control,          // "Контроль" (F2)
    InterFormControl, // "Межформенный контроль" (theme "999" only)
    InterYearControl, // "Межгодовой контроль" (theme "999" only)
    Autocalc,         // "&Автоподсчет ячеек таблицы..." (F10)
    AutocalcCell,     // "Автоподсчет одной &ячейки..." (F11, theme "999" only)
    ShowFormula,      // "Показать формулу подсчета ячейки" (Ctrl+F11, theme "999" only)
    // Documents.
    ExportWord,       // "Экспорт таблицы в MS &Word" (Ctrl+W)
    ExportExcel,      // "Экспорт таблицы в MS &Excel" (Ctrl+E)
    ExportHtml,       // "Экспорт таблицы в &Internet Explorer" (Ctrl+I)
    // Consolidation.
    Svod,             // "&Своды" (Ctrl+S) on the current table (no group tables)
    SvodCurrent,      // "&Своды" / "По текущей &таблице"
    SvodGroup,        // "&Своды" / "По &группе таблиц"
    SvodMenu,         // the sub-menu "&Своды" and its tool button (Ctrl+S with group tables)
    // Analytic arrays: the plain command without group tables, else the
    // sub-menu of the two variants.
    RowArray,           // "Строчный &массив" (Ctrl+M) on the current table
    RowArrayCurrent,    // "Строчный &массив" / "По текущей &таблице"
    RowArrayGroup,      // "Строчный &массив" / "По &группе таблиц"
    ColumnArray,        // "&Графный массив" (Ctrl+G) on the current table
    ColumnArrayCurrent, // "&Графный массив" / "По текущей &таблице"
    ColumnArrayGroup,   // "&Графный массив" / "По &группе таблиц"
    AnalyticTable,             // "&Аналитические таблицы" (Ctrl+A) on the current table
    AnalyticTableCurrent,      // "&Аналитические таблицы" / "По текущей &таблице"
    AnalyticTableGroup,        // "&Аналитические таблицы" / "По &группе таблиц"
    RowTimeArray,              // "Строчный временной &массив" on the current table
    RowTimeArrayCurrent,       // "Строчный временной &массив" / "По текущей &таблице"
    RowTimeArrayGroup,         // "Строчный временной &массив" / "По &группе таблиц"
    TerritoryTimeArray,        // "Территориальный временной массив" on the current table
    TerritoryTimeArrayCurrent, // "Территориальный временной массив" / "По текущей &таблице"
    TerritoryTimeArrayGroup,   // "Территориальный временной массив" / "По &группе таблиц"
    // Exchange.
    ExportData,       // "&Выгрузка данных..." (F4)
    ExportReference,  // "Выгрузка справочников..."
    ImportData,       // "&Загрузка данных..." (F5)
    ImportReference,  // "Загрузка справочников..."
    MassImport,       // "Массовая загрузка данных..."
    ExportStructure,  // "Экспорт структуры таблиц" (never visible)
    // Settings.
    Settings,         // "&Настройки" (F9)
    DefaultTerritory, // "&Территория по умолчанию..." and the territory label
    // Users.
    Administrator,    // "&Администратор"
    ChangeUser,       // "Смена поль&зователя"
    ChangePassword,   // "Смена паро&ля"
    // Copy, move and lists.
    CopyData,         // "С&копировать данные..." (Ctrl+C)
    MoveData,         // "&Перенести данные..."
    ReportersList,    // "Список отчитавшихся территорий"
    FilledTablesList, // "Список заполненных таблиц" (Ctrl+F3)
    StrayRecords,     // "Поиск \"&лишних\" записей" (never visible)
    // Outside exports and report forms.
    ReportForms,        // "Отчетные формы (MS Excel)" (&Анализ)
    CheckForms12Village, // "Выгрузка форм на проверку" / "12-село"
    CheckForms12,        // "Выгрузка форм на проверку" / "12"
    CheckForms14,        // "Выгрузка форм на проверку" / "14"
    MedstatBlanks,       // "Выгрузка Медстата в бланки форм"
    // The sub-menu "Служебные функции" (the user "sa" only) and its items.
    ServiceMenu,
    YellowCells,    // "Заполнение справочника \"желтых\" ячеек для Медстата"
    MedstatExport,  // "Выгрузка в Медстат" (never visible)
    GenerateTables, // "Генерация таблиц ГСО..." (never visible)
    AddSection,     // "Добавить разрез..." (never visible)
    RemoveSection,  // "Удалить разрез..." (never visible)
    ServiceColumns, // "Формирование таблицы: добавление служебных полей..." (never visible)
};

// Whether a command is shown and usable, and the hint it shows; no hint:
// the command keeps its own.
struct CommandState {
    bool visible = false;
    bool enabled = false;
    std::optional<QString> hint;

    bool operator==(const CommandState&) const = default;
};

using CommandStates = std::map<MainCommand, CommandState>;

} // namespace vexa::workspace
