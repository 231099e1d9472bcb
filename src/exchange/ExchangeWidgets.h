#pragma once
// Controls the exchange windows share: the territory grid with its two
// boxes, a folder edit, the three-state "all tables" box, the run gauge
// with its stop request, and the journal button's action.

#include "common/Progress.h"
#include "exchange/ExchangeSelection.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace vexa {
class Prompter;
class Launcher;
} // namespace vexa
namespace vexa::db {
class Database;
}

namespace vexa::exchange {

// The territory grid: "Территория" (B, or B1 with long names) and "C";
// "По алфавиту" orders it by name, "Показывать учреждения в списке"
// unchecked leaves only territories with a composition. Re-reading keeps
// the current territory.
class TerritoryPicker : public QWidget {
    Q_OBJECT
public:
    TerritoryPicker(db::Database& db, bool longNames, QWidget* parent = nullptr);

    // The current territory, or nullptr.
    const Territory* current() const;
    void setCurrent(const QString& code);
    const TerritoryList& list() const { return list_; }

    QTableWidget* grid() const { return grid_; }
    QCheckBox* sortBox() const { return alphabeticBox_; }
    QCheckBox* showLpuBox() const { return showInstitutionsBox_; }

signals:
    void currentChanged();

private:
    void reload();

    db::Database& db_;
    bool longNames_;
    TerritoryList list_;
    QTableWidget* grid_ = nullptr;
    QCheckBox* alphabeticBox_ = nullptr;
    QCheckBox* showInstitutionsBox_ = nullptr;
};

// A folder line with a button that opens the folder dialog.
class FolderEdit : public QWidget {
    Q_OBJECT
public:
    FolderEdit(Prompter* prompter, const QString& title, QWidget* parent = nullptr);
    void setPrompter(Prompter* prompter) { prompter_ = prompter; }
    QString folder() const;
    void setFolder(const QString& folder);
    QLineEdit* edit() const { return lineEdit_; }
    QPushButton* browseButton() const { return browseButton_; }

signals:
    void folderChanged();

private:
    Prompter* prompter_ = nullptr;
    QLineEdit* lineEdit_ = nullptr;
    QPushButton* browseButton_ = nullptr;
};

// The three-state box of all tables: a click only checks or clears it;
// the grayed state is set by the table choice.
class AllTablesBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override;
};

// A gauge and a stop request: the run polls isStopRequested() after every
// record; pending input is processed at most every 30 ms so that a file of
// a hundred thousand records is not slowed down by repainting.
class RunProgress final : public Progress {
public:
    explicit RunProgress(QProgressBar* gauge);
    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    bool isStopRequested() override;

private:
    QPointer<QProgressBar> gauge_;
    QElapsedTimer last_;
};

// Opens a journal in the text editor; a missing journal or editor is told.
void openJournal(Launcher& launcher, Prompter& prompter, const QString& path);

// The period names of PERIOD in its order.
QStringList periodNames(db::Database& db);

} // namespace vexa::exchange
