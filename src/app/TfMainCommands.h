#pragma once
// Enabled state and hints of the main window's table commands, decided
// after every load and reload of the table.

#include <QString>

namespace vexa::app {

struct CommandHint {
    bool enabled = false;
    QString hint;
};

inline const QString FillCommandHint = QStringLiteral("Формирование строк текущей таблицы за указанный период "
                                                      "по выбранной территории");
inline const QString ClearEnabledHint =
    QStringLiteral("Удаление данных за указанный период по выбранной территории из текущей таблицы");
inline const QString NeedsRowsHint = QStringLiteral("Для доступа к функции таблица должна содержать хотя бы одну запись");
inline const QString NeedsBoxesHint =
    QStringLiteral("Для доступа к функции включите флажки на панелях территории и отчетного периода");

// "&Удалить данные...": only with both check boxes of the period and
// territory panels checked (as shown) and at least one row in the grid.
CommandHint clearDataCommand(bool periodBoxChecked, bool territoryBoxChecked, int rows);

} // namespace vexa::app
