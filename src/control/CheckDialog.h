#pragma once
// The control window "Контроль ввода": checks the figures of one report
// table, or of every table of its form, for one institution or territory,
// period and year against the table's control conditions, writes the
// violations to the control log error.txt and offers the log window. In the
// mode Count the same window ("Автоподсчет") computes the formula cells of
// the table instead.
//
// The work is the services' (Controller, autocalcTable); the window holds
// the choices, the progress and the stop button ("&Закрыть" reads
// "Прервать" during a run; a stop ends the whole run, an all-tables run
// included). The institution grid, the period, the result and the buttons
// are the common part of the control windows (ControlWindow).
//
// The window takes what it needs from CheckContext, so that it depends
// neither on the main window nor on the consolidation window: the opener
// resolves the table, period, year and institution to preselect.

#include "control/ControlWindow.h"

#include <vector>

class QGroupBox;
class QListWidget;
class QRadioButton;

namespace vexa::control {

inline const QString CheckCaption = QStringLiteral("Контроль ввода");
inline const QString CountCaption = QStringLiteral("Автоподсчет");
inline const QString ChooseTableText = QStringLiteral("Выберите одну из таблиц.");
// The form name: the object name and the window-state key.
inline const QString CheckDialogName = QStringLiteral("TfCheck");

enum class CheckMode { Check, Count };

// The common launch context with every seam named, and what only this
// window reads.
struct CheckContext : ControlWindowContext {
    CheckContext(db::Database& database, const workspace::TableCatalog& tableCatalog,
                 const workspace::PeriodTable& periodTable, Prompter& prompterSeam, Launcher& launcherSeam,
                 const Clock& clockSeam, WindowState& windowState, QString folder);
    // The opener's common context; it names every seam.
    CheckContext(ControlWindowContext common, CheckMode checkMode);

    CheckMode mode = CheckMode::Check;
    // Count mode: run at once and close (the consolidation window's build).
    bool autoRun = false;
};

class CheckDialog : public ControlWindow {
    Q_OBJECT
public:
    explicit CheckDialog(CheckContext context, QWidget* parent = nullptr);
    ~CheckDialog() override;

    // "&Контроль" / "&Подсчет"; refused while no table is chosen.
    bool runClick() override;
    // "&Закрыть": a stop request during a run, else closes.
    void closeClick() { reject(); }

    bool isRunning() const { return running(); }
    // The table chosen in the visible list; nullptr for none.
    const workspace::TableInfo* selectedTable() const;

    // Controls, for tests.
    QGroupBox* sourceGroup() const { return sourceGroup_; }
    QRadioButton* plainButton() const { return plainTablesButton_; }
    QRadioButton* groupButton() const { return groupTablesButton_; }
    QLabel* tablesLabel() const { return tablesLabel_; }
    QListWidget* tableList() const { return tableList_; }
    QListWidget* groupTableList() const { return groupTableList_; }
    QCheckBox* allTablesBox() const { return allTablesBox_; }
    QCheckBox* relativeBox() const { return relativeBox_; }
    QCheckBox* closeWhenDoneBox() const { return closeWhenDoneBox_; }
    // The ranges of the table and the numbers of the current range.
    QProgressBar* rangeBar() const { return rangeBar_; }
    QProgressBar* numberBar() const { return gauge(); }
    QLabel* rangeLabel() const { return rangeLabel_; }
    QLabel* numberLabel() const { return gaugeLabel(); }
    QLabel* noErrorsIcon() const { return okIcon(); }
    QLabel* errorsIcon() const { return errorIcon(); }

protected:
    void showEvent(QShowEvent* event) override;
    void runWith(Progress& progress) override;
    std::unique_ptr<Progress> makeProgress() override;

private:
    class RunProgress;

    void fillTables();

    CheckMode mode_;
    bool autoRun_;
    std::vector<const workspace::TableInfo*> plainList_;
    std::vector<const workspace::TableInfo*> groupList_;
    bool relativeShown_ = false;
    bool autoStarted_ = false;

    QGroupBox* sourceGroup_ = nullptr;
    QRadioButton* plainTablesButton_ = nullptr;
    QRadioButton* groupTablesButton_ = nullptr;
    QLabel* tablesLabel_ = nullptr;
    QListWidget* tableList_ = nullptr;
    QListWidget* groupTableList_ = nullptr;
    QCheckBox* allTablesBox_ = nullptr;
    QCheckBox* relativeBox_ = nullptr;
    QCheckBox* closeWhenDoneBox_ = nullptr;
    QProgressBar* rangeBar_ = nullptr;
    QLabel* rangeLabel_ = nullptr;
};

} // namespace vexa::control
