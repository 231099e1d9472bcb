#pragma once
// What the control and autocalc windows share: the launch context handed
// over by the main window or the consolidation window, and the common part
// of their layout and their run — the institution grid, the period and the
// year, the progress gauge with its label, the result icons, the info
// label, "Подробнее", the run button and "&Закрыть", which reads "Прервать"
// during a run and then asks the run to stop instead of closing.

#include "control/RunScope.h"
#include "workspace/Periods.h"
#include "workspace/TableCatalog.h"

#include <QDialog>
#include <exception>
#include <functional>
#include <memory>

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
class Launcher;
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
    // The periods offered; null: read from the database.
    const workspace::PeriodTable* periods = nullptr;
    // Opens the log window when openLog is empty; null: no log window then.
    Launcher* launcher = nullptr;
    QString programFolder;          // where the control log is written

    workspace::TableInfo table;     // the table in hand
    QString themeCode;              // the current theme
    QString institution;            // the institution to preselect (KODIF.A)
    QString period;                 // the period to preselect (PERIOD.A)
    int year = 0;
    bool multiRow = false;          // ONESOME "some"
    bool consolidated = false;      // opened from the consolidation window: SVOD always

    // Opens the control log; empty: the log window over this one, modal, when
    // there is a launcher, else "Подробнее" stays hidden.
    std::function<void(const QString& path)> openLog;
    // Receives an error of a run (a database error, a failed CALC, a run
    // that cannot start); empty: a message box, the text of a ControlError
    // as it stands.
    std::function<void(std::exception_ptr)> errorHandler;
    // Taken at the start of every run and released at its end, whatever the
    // outcome: the opener holds the main data set (its grid takes no input,
    // so nothing is posted meanwhile) and gives it back re-read.
    std::function<std::shared_ptr<void>()> holdMainData;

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
    QString logPath() const { return ctx_.logPath(); }

    // The run button: a run with the window's own gauge. True when the run
    // ended without an error.
    virtual bool runClick();
    // A run with the given progress; nothing while one is going on. Its
    // error goes to the context's error handler (or a message box). True
    // when the run ended without an error.
    bool run(Progress& progress);
    // "Подробнее": the control log.
    void detailsClick();

    // Controls, for the subclasses and for tests.
    QTableWidget* institutions() const { return institutions_; }
    QComboBox* periodList() const { return periodBox_; }
    QSpinBox* yearBox() const { return yearBox_; }
    QProgressBar* gauge() const { return gauge_; }
    QLabel* gaugeLabel() const { return gaugeLabel_; }
    QLabel* okIcon() const { return okIcon_; }
    QLabel* errorIcon() const { return errorIcon_; }
    QLabel* infoLabel() const { return infoLabel_; }
    QPushButton* detailsButton() const { return detailsButton_; }
    QPushButton* runButton() const { return runButton_; }
    QPushButton* closeButton() const { return closeButton_; }

    // Selects an institution by KODIF.A; false when it is not listed.
    bool selectInstitution(const QString& code);
    QString selectedInstitution() const;
    // The code of the chosen period; empty when none is chosen.
    QString selectedPeriod() const;

protected:
    // Where the institution grid stands: above the other controls or beside them.
    enum class GridPlace { Above, Beside };

    ControlWindow(ControlWindowContext context, const QString& caption, const QString& runCaption,
                  QWidget* parent, GridPlace place = GridPlace::Above);

    // The place for a window's own controls, between the period and the progress.
    QVBoxLayout* ownArea() const { return ownArea_; }
    // The work of a run; the base class marks the window busy, holds the
    // main data set and handles the errors.
    virtual void runWith(Progress& progress) = 0;
    // The progress of a run of the button: the gauge, its label and the
    // close button reading "Прервать".
    virtual std::unique_ptr<Progress> makeProgress();
    // The scope of a run on `table` for the chosen institution, period and
    // year. Throws ControlError when nothing is chosen.
    RunScope chosenScope(const workspace::TableInfo& table) const;
    // Hides the result icons, the info label and "Подробнее".
    void resetResult();
    // After a run: the icon of its result (none when nothing was checked;
    // no "no errors" icon for a stopped run) and the info text; "Подробнее"
    // shown when the log can be opened.
    void showResult(bool checked, bool violations, const QString& info, bool stopped = false);

    ControlWindowContext ctx_;

private:
    void report(std::exception_ptr error);
    void fillInstitutions();
    void fillPeriods();

    bool running_ = false;
    Progress* progress_ = nullptr; // of the run going on
    QTableWidget* institutions_ = nullptr;
    QComboBox* periodBox_ = nullptr;
    QSpinBox* yearBox_ = nullptr;
    QVBoxLayout* ownArea_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QLabel* gaugeLabel_ = nullptr;
    QLabel* okIcon_ = nullptr;
    QLabel* errorIcon_ = nullptr;
    QLabel* infoLabel_ = nullptr;
    QPushButton* detailsButton_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace vexa::control
