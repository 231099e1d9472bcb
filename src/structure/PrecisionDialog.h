#pragma once
// "Точность (количество знаков после запятой)": one number of decimals for
// every column of a report table (COLUMNS.DECIMAL_FM). The settings window
// opens it on all tables; the theme generation opens it on the generated
// tables only (numbers above "399", compared as text).

#include "structure/Precision.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QSpinBox;

namespace vexa {
class Prompter;
}

namespace vexa::db {
class Database;
}

namespace vexa::structure {

// The form name: the object name and the window-state key.
inline const QString PrecisionDialogName = QStringLiteral("TfgenTblDec");

class PrecisionDialog : public QDialog {
    Q_OBJECT
public:
    PrecisionDialog(db::Database& db, Prompter& prompter, PrecisionTables tables = PrecisionTables::All,
                    QWidget* parent = nullptr);

signals:
    // After a table's precision was stored (the main window re-reads its table).
    void precisionChanged(int table);

public:
    QListWidget* tables() const { return tables_; }
    QSpinBox* digits() const { return digits_; }
    QPushButton* changeButton() const { return change_; }
    QPushButton* closeButton() const { return close_; }

    // The number of the current row of the list; 0 when the list is empty.
    int currentTable() const;

private:
    void showCurrent();
    void change();

    db::Database& db_;
    Prompter& prompter_;
    QListWidget* tables_ = nullptr;
    QSpinBox* digits_ = nullptr;
    QPushButton* change_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace vexa::structure
