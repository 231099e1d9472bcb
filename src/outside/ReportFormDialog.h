#pragma once
// The window "Отчетные формы (MS Excel)": the report forms of the current
// theme, the period and year, the source (entered or consolidated data);
// "Сформировать" makes the chosen form (ReportFormMaker) and opens it, the
// close button reads "Прервать" while a form is made and stops it between
// rows. The year and the source are remembered from one opening to the next.

#include "documents/ExportRules.h"
#include "outside/ReportForm.h"
#include "workspace/Periods.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace vexa {
class Prompter;
class Launcher;
class Clock;
class WindowState;
} // namespace vexa

namespace vexa::db {
class Database;
}

namespace vexa::workspace {
class AccessRights;
}

namespace vexa::outside {

inline const QString ReportFormsCaption = QStringLiteral("Отчетные формы (MS Excel)");
// The form name: the object name and the window-state key.
inline const QString ReportFormDialogName = QStringLiteral("TftblExcel");

struct ReportFormContext {
    db::Database* database = nullptr;
    const workspace::AccessRights* rights = nullptr;
    Prompter* prompter = nullptr;
    Launcher* launcher = nullptr;
    const Clock* clock = nullptr;
    WindowState* state = nullptr;
    QString programFolder;
    QString themeCode;
    workspace::PeriodClass periodClass = workspace::PeriodClass::Quarter;
    QStringList quarterNames;
    QString currentPeriodName; // the main window's
    int currentYear = 0;       // the main window's, when no year is remembered
    documents::Family family = documents::Family::Office;
};

class ReportFormDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportFormDialog(ReportFormContext context, QWidget* parent = nullptr);
    ~ReportFormDialog() override;

    // "Сформировать": makes the current form; the result of the last run.
    void makeClick();
    const ReportFormResult& lastResult() const { return last_; }
    bool isRunning() const { return running_ != nullptr; }

    // Controls, for tests.
    QTableWidget* formList() const { return formList_; }
    QComboBox* periodBox() const { return periodBox_; }
    QSpinBox* yearBox() const { return yearBox_; }
    QRadioButton* enteredButton() const { return enteredButton_; }
    QRadioButton* consolidatedButton() const { return consolidatedButton_; }
    QPushButton* makeButton() const { return makeButton_; }
    QPushButton* closeButton() const { return closeButton_; }

public slots:
    // "Закрыть", or the stop request while a form is made.
    void reject() override;

private:
    class RunProgress;
    void keepChoices();

    ReportFormContext ctx_;
    std::vector<ReportFormRecord> forms_;
    ReportFormResult last_;
    RunProgress* running_ = nullptr;

    QTableWidget* formList_ = nullptr;
    QComboBox* periodBox_ = nullptr;
    QSpinBox* yearBox_ = nullptr;
    QRadioButton* enteredButton_ = nullptr;
    QRadioButton* consolidatedButton_ = nullptr;
    QPushButton* makeButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace vexa::outside
