#pragma once
// The main window's commands of the analytic arrays ("&Анализ": "Строчный
// &массив", "&Графный массив", "&Аналитические таблицы" and the two time
// arrays, each on the current table or on a group table) and the checks a launch runs before an array's window opens.

#include "arrays/ArrayDocuments.h"

#include <QString>
#include <functional>

namespace vexa::workspace {
class MainWindowPort;
class Workbench;
} // namespace vexa::workspace

namespace vexa::arrays {

// What an array works on: the main window's current table, or a group
// table chosen in the window.
enum class ArrayScope { Current = 1, Group = 2 };

inline const QString RowArrayKindText = QStringLiteral("Для данной таблицы функция строчного массива не имеет смысла!");
inline const QString ColumnArrayKindText =
    QStringLiteral("Для данной таблицы функция графного массива не имеет смысла!");
inline const QString RowArrayOneLineText =
    QStringLiteral("Для данной таблицы функция строчного массива не имеет смысла, т.к. таблица однострочная!");
inline const QString ColumnArrayOneLineText =
    QStringLiteral("Для данной таблицы функция графного массива не имеет смысла, т.к. таблица однострочная!");

inline const QString AnalyticKindText =
    QStringLiteral("Для данной таблицы функция формирования аналитических таблиц не имеет смысла!");
inline const QString RowTimeKindText =
    QStringLiteral("Для данной таблицы функция строчного временного массива не имеет смысла!");
inline const QString TerritoryTimeKindText =
    QStringLiteral("Для данной таблицы функция территориального временного массива не имеет смысла!");

// The warning that keeps an array's window closed for a table of this kind
// (VIDSVODA "свод:_сумма" or not) and shape; empty when it may open.
QString arrayLaunchRefusal(ArrayKind kind, bool sumKind, bool multiRow);

// What an array window asks of the main window beyond the Workbench.
struct ArrayLinks {
    std::function<void(int year)> setMainYear; // on the theme "999" the window's year goes to the main window
    std::function<void()> openSettings;        // the program's settings ("Настройки программы")
    // The indicator list of the settings window, alone, with that indicator
    // current (0: the first).
    std::function<void(int currentId)> openIndicators;
};

// Opens the array's window over the main window and returns when it is
// closed.
using ArrayWindowOpener = std::function<void(ArrayKind kind, ArrayScope scope)>;

// A launch from the main window: the view right of the current table (a
// refusal is thrown to the window's error handler), then the table's kind
// and shape (a refusal is a warning box), then the window; afterwards the
// main window reads its table again. False when the window did not open.
bool launchArray(workspace::MainWindowPort& port, workspace::Workbench& bench, ArrayKind kind, ArrayScope scope,
                 const ArrayWindowOpener& open);

// Attaches the fifteen commands; `open` shows the windows (tests record it).
void installArrayCommands(workspace::MainWindowPort& port, workspace::Workbench& bench, ArrayWindowOpener open);
// The same with the array windows of this subsystem.
void installArrayCommands(workspace::MainWindowPort& port, workspace::Workbench& bench);

} // namespace vexa::arrays
