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
// included).
//
// The window takes what it needs from CheckContext, so that it depends
// neither on the main window nor on the consolidation window: the opener
// resolves the table, period, year and institution to preselect.

#include "workspace/Periods.h"
#include "workspace/TableCatalog.h"

#include <QDialog>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace vexa {
class Clock;
class Launcher;
class Prompter;
class WindowState;
namespace db {
class Database;
} // namespace db
} // namespace vexa

namespace vexa::control {

inline const QString CheckCaption = QStringLiteral("Контроль ввода");
inline const QString CountCaption = QStringLiteral("Автоподсчет");
inline const QString ChooseTableText = QStringLiteral("Выберите одну из таблиц.");
inline const QString CheckWindowName = QStringLiteral("TfCheck");

enum class CheckMode { Check, Count };

struct CheckContext {
    CheckContext(db::Database& database, const workspace::TableCatalog& tableCatalog,
                 const workspace::PeriodTable& periodTable, Prompter& prompterSeam, Launcher& launcherSeam,
                 const Clock& clockSeam, WindowState& windowState, QString folder)
        : db(database), catalog(tableCatalog), periods(periodTable), prompter(prompterSeam), launcher(launcherSeam),
          clock(clockSeam), state(windowState), programFolder(std::move(folder))
    {
    }

    db::Database& db;
    const workspace::TableCatalog& catalog;
    const workspace::PeriodTable& periods;
    Prompter& prompter;
    Launcher& launcher;
    const Clock& clock;
    WindowState& state;
    QString programFolder; // where error.txt lies

    CheckMode mode = CheckMode::Check;
    // Opened from the consolidation window: the data are read from SVOD.
    bool consolidated = false;
    // Count mode: run at once and close (the consolidation window's build).
    bool autoRun = false;

    workspace::TableInfo table; // the table to preselect (a group table selects "сводные")
    QString period;             // PERIOD.A to preselect
    int year = 0;
    QString institution;        // KODIF.A to preselect

    // Errors of a run go here; empty: a message box.
    std::function<void(std::exception_ptr)> errorHandler;
    // Taken at the start of every run and released at its end, whatever the
    // outcome: the opener holds the main data set (its grid takes no input,
    // so nothing is posted meanwhile) and gives it back re-read.
    std::function<std::shared_ptr<void>()> holdMainData;
    // "Подробнее"; empty: the log window, modal.
    std::function<void(const QString& path)> openLog;
};

class TfCheck : public QDialog {
    Q_OBJECT
public:
    explicit TfCheck(CheckContext context, QWidget* parent = nullptr);
    ~TfCheck() override;

    // "&Контроль" / "&Подсчет".
    void runClick();
    // "&Закрыть": a stop request during a run, else closes.
    void closeClick();
    // "Подробнее".
    void detailsClick();
    void reject() override;

    bool isRunning() const { return running_; }
    QString logPath() const;
    // The table chosen in the visible list; nullptr for none.
    const workspace::TableInfo* selectedTable() const;
    QString selectedInstitution() const;
    // Selects an institution by KODIF.A; false when it is not listed.
    bool selectInstitution(const QString& code);

    // Controls, for tests.
    QTableWidget* institutions() const { return institutions_; }
    QComboBox* periodList() const { return period_; }
    QSpinBox* yearBox() const { return year_; }
    QGroupBox* sourceGroup() const { return sourceGroup_; }
    QRadioButton* plainButton() const { return plain_; }
    QRadioButton* groupButton() const { return group_; }
    QLabel* tablesLabel() const { return tablesLabel_; }
    QListWidget* tableList() const { return tables_; }
    QListWidget* groupTableList() const { return groupTables_; }
    QCheckBox* allTablesBox() const { return allTables_; }
    QCheckBox* relativeBox() const { return relative_; }
    QCheckBox* closeWhenDoneBox() const { return closeWhenDone_; }
    QProgressBar* rangeBar() const { return rangeBar_; }
    QProgressBar* numberBar() const { return numberBar_; }
    QLabel* rangeLabel() const { return rangeLabel_; }
    QLabel* numberLabel() const { return numberLabel_; }
    QLabel* noErrorsIcon() const { return okIcon_; }
    QLabel* errorsIcon() const { return errorIcon_; }
    QLabel* infoLabel() const { return info_; }
    QPushButton* detailsButton() const { return details_; }
    QPushButton* runButton() const { return run_; }
    QPushButton* closeButton() const { return close_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class RunProgress;

    void fillInstitutions();
    void fillTables();
    void showTableList();
    void hideResult();
    void runCheck(const workspace::TableInfo& table);
    void runCount(const workspace::TableInfo& table);
    void report(std::exception_ptr error);

    CheckContext ctx_;
    std::vector<const workspace::TableInfo*> plainList_;
    std::vector<const workspace::TableInfo*> groupList_;
    bool relativeShown_ = false;
    bool running_ = false;
    bool autoStarted_ = false;
    RunProgress* progress_ = nullptr; // the run's, while it lasts

    QTableWidget* institutions_ = nullptr;
    QComboBox* period_ = nullptr;
    QSpinBox* year_ = nullptr;
    QGroupBox* sourceGroup_ = nullptr;
    QRadioButton* plain_ = nullptr;
    QRadioButton* group_ = nullptr;
    QLabel* tablesLabel_ = nullptr;
    QListWidget* tables_ = nullptr;
    QListWidget* groupTables_ = nullptr;
    QCheckBox* allTables_ = nullptr;
    QCheckBox* relative_ = nullptr;
    QCheckBox* closeWhenDone_ = nullptr;
    QProgressBar* rangeBar_ = nullptr;
    QProgressBar* numberBar_ = nullptr;
    QLabel* rangeLabel_ = nullptr;
    QLabel* numberLabel_ = nullptr;
    QLabel* okIcon_ = nullptr;
    QLabel* errorIcon_ = nullptr;
    QLabel* info_ = nullptr;
    QPushButton* details_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace vexa::control
