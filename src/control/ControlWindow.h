#pragma once
// What the control and autocalc windows share: the launch context handed
// over by the main window or the consolidation window, and the common part
// of their layout — the institution grid, the period and the year, the
// progress gauge with its label, the result icons, the info label,
// "Подробнее", the run button and "&Закрыть", which reads "Прервать" during
// a run and then asks the run to stop instead of closing.

#include "control/RunScope.h"
#include "workspace/TableCatalog.h"

#include <QDialog>
#include <exception>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QVBoxLayout;

namespace vexa {
class Clock;
class Progress;
class Prompter;
class WindowState;
namespace db {
class Database;
}
} // namespace vexa

namespace vexa::control {

// Set by the command that opens a window, read by the window.
struct ControlWindowContext {
    db::Database* db = nullptr;
    Prompter* prompter = nullptr;
    const Clock* clock = nullptr;
    WindowState* state = nullptr;
    const workspace::TableCatalog* catalog = nullptr;
    QString programFolder;          // where the control log is written

    workspace::TableInfo table;     // the table in hand
    QString themeCode;              // the current theme
    QString lpu;                    // the institution to preselect (KODIF.A)
    QString period;                 // the period to preselect (PERIOD.A)
    int year = 0;
    bool multiRow = false;          // ONESOME "some"
    bool consolidated = false;      // opened from the consolidation window: SVOD always

    // Opens the control log (the log window); empty: "Подробнее" stays hidden.
    std::function<void(const QString& path)> openLog;
    // Receives an error of a run started by the window's button (a database
    // error, a failed CALC); empty: it goes on to the application's handler.
    std::function<void(std::exception_ptr)> errorHandler;

    // The control log of this run.
    QString logPath() const;
};

class ControlWindow : public QDialog {
    Q_OBJECT
public:
    ~ControlWindow() override;

    // Closing during a run asks the run to stop and keeps the window open.
    void reject() override;

    bool running() const { return running_; }

    // The run of the window's button with the given progress. A run that
    // cannot start (ControlError) is told to the user; any other error
    // propagates.
    void run(Progress& progress);

    // Controls, for the subclasses and for tests.
    QTableWidget* institutions() const { return institutions_; }
    QComboBox* periodList() const { return period_; }
    QSpinBox* yearBox() const { return year_; }
    QProgressBar* gauge() const { return gauge_; }
    QLabel* gaugeLabel() const { return gaugeLabel_; }
    QLabel* okIcon() const { return okIcon_; }
    QLabel* errorIcon() const { return errorIcon_; }
    QLabel* infoLabel() const { return info_; }
    QPushButton* detailsButton() const { return details_; }
    QPushButton* runButton() const { return run_; }
    QPushButton* closeButton() const { return close_; }

    // Selects an institution by KODIF.A; false when it is not listed.
    bool selectInstitution(const QString& code);
    QString selectedInstitution() const;
    // The code of the chosen period; empty when none is chosen.
    QString selectedPeriod() const;

protected:
    ControlWindow(ControlWindowContext context, const QString& caption, const QString& runCaption,
                  QWidget* parent);

    // The place for a window's own controls, between the period and the progress.
    QVBoxLayout* ownArea() const { return own_; }
    // The run of the window's button, with the window's progress; the base
    // class marks the window busy and handles a refused start.
    virtual void runWith(Progress& progress) = 0;
    // The scope of a run on `table` for the chosen institution, period and
    // year. Throws ControlError when nothing is chosen.
    RunScope chosenScope(const workspace::TableInfo& table) const;
    // Hides the result icons, the info label and "Подробнее".
    void resetResult();
    // After a run: the icon of its result (none when nothing was checked)
    // and the info text; "Подробнее" shown when the log can be opened.
    void showResult(bool checked, bool violations, const QString& info);

    ControlWindowContext ctx_;

private:
    void runClick();
    void fillInstitutions();
    void fillPeriods();

    bool running_ = false;
    Progress* progress_ = nullptr; // of the run going on
    QTableWidget* institutions_ = nullptr;
    QComboBox* period_ = nullptr;
    QSpinBox* year_ = nullptr;
    QVBoxLayout* own_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QLabel* gaugeLabel_ = nullptr;
    QLabel* okIcon_ = nullptr;
    QLabel* errorIcon_ = nullptr;
    QLabel* info_ = nullptr;
    QPushButton* details_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace vexa::control
