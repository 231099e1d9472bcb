#pragma once
// The hand corrections of the theme generation: the rows of the generated
// multi-row tables (stage V) and the conditions with their binding to the
// tables (stage IX).

#include "structure/GenerationConditions.h"

#include <QDialog>
#include <memory>
#include <optional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace vexa {
class Prompter;
}
namespace vexa::db {
class BatchScope;
class Database;
} // namespace vexa::db

namespace vexa::structure {

inline const QString RowsEditorName = QStringLiteral("TfGenTblRows");
inline const QString ConditionBindingName = QStringLiteral("TfGenTblUk");

// Stage V: the rows of each generated table with more than one row; the
// caption, NEXT and ITEM are edited in place and stored at once.
class RowsEditorDialog : public QDialog {
    Q_OBJECT
public:
    RowsEditorDialog(db::Database& db, int structureYear, QWidget* parent = nullptr);

    QComboBox* tables() const { return tables_; }
    QTableWidget* rows() const { return rows_; }
    QLabel* countLabel() const { return count_; }
    QPushButton* refreshButton() const { return refresh_; }

    void reload();

private:
    void cellEdited(int row, int column);

    db::Database& db_;
    int god_;
    GenerationCorrections work_;
    QComboBox* tables_ = nullptr;
    QTableWidget* rows_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* refresh_ = nullptr;
    bool filling_ = false;
};

// Stage IX: the conditions of PKZ (editable, filtered by their brackets)
// and, under "Привязка", the ranges of the current table. All changes are
// one unit: closing asks whether to keep them.
class ConditionBindingDialog : public QDialog {
    Q_OBJECT
public:
    ConditionBindingDialog(db::Database& db, Prompter& prompter, int structureYear, QWidget* parent = nullptr);
    ~ConditionBindingDialog() override;

    QTableWidget* conditions() const { return conditions_; }
    QListWidget* tables() const { return tables_; }
    QTableWidget* ranges() const { return ranges_; }
    QPushButton* filterButton(ConditionFilter f) const { return filters_[int(f)]; }
    QRadioButton* correctionChoice() const { return correction_; }
    QRadioButton* bindingChoice() const { return binding_; }
    QGroupBox* bindingPart() const { return bindingPart_; }
    QPushButton* fromButton() const { return from_; }
    QPushButton* toButton() const { return to_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* pasteButton() const { return paste_; }

    void showConditions(ConditionFilter filter);

protected:
    void done(int r) override;

private:
    void conditionEdited(int row, int column);
    void showRanges();
    int currentTable() const;
    QString currentCondition() const;

    db::Database& db_;
    Prompter& prompter_;
    GenerationCorrections work_;
    std::unique_ptr<db::BatchScope> scope_;
    std::vector<WorkCondition> shown_;
    QTableWidget* conditions_ = nullptr;
    QListWidget* tables_ = nullptr;
    QTableWidget* ranges_ = nullptr;
    QPushButton* filters_[4] = {};
    QRadioButton* correction_ = nullptr;
    QRadioButton* binding_ = nullptr;
    QGroupBox* bindingPart_ = nullptr;
    QPushButton* from_ = nullptr;
    QPushButton* to_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* paste_ = nullptr;
    QLabel* pending_ = nullptr;
    std::optional<QString> start_;                       // "С" pressed: USL1
    std::optional<std::pair<QString, QString>> copied_;  // "Copy с-по"
    bool filling_ = false;
    bool asked_ = false;
};

} // namespace vexa::structure
