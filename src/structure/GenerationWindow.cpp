#include "structure/GenerationWindow.h"

#include "common/Progress.h"
#include "common/Prompter.h"
#include "common/WindowState.h"
#include "db/Database.h"
#include "structure/DbfReader.h"
#include "structure/GenerationDialogs.h"
#include "structure/GenerationStages.h"
#include "structure/GsoLoader.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vexa::structure {

namespace {

// The stage buttons' captions and hints.
struct StageFace {
    const char* caption;
    const char* hint;
};
const StageFace Faces[10] = {
    {"I этап: dbf 2 gdb", "1) Grf      -> grf;\n2) Str       -> str;\n3) Pokaz -> pkz;\n4) Fix       -> CountGSO."},
    {"II этап: a1 -> a1tmp", ""},
    {"III этап: Генерация", ""},
    {"IV этап: Автозаполнение Rows.Next", ""},
    {"V этап: Корректировка Rows.Next", ""},
    {"VI этап: Автозаполнение Rows.Item", ""},
    {"VII этап: Корректировка точности", ""},
    {"VIII этап: Проверка УК", ""},
    {"IX этап: Коррект-ка/Привязка УК", ""},
    {"X этап: Загрузка УК", ""},
};

const QString LoaderKey = QStringLiteral("loader");
const QString FolderKey = QStringLiteral("folder");

} // namespace

// The item gauge, and the stop asked by the running stage's button.
class GenerationWindow::StageProgress final : public Progress {
public:
    explicit StageProgress(QProgressBar* bar) : bar_(bar) {}
    void setMaximum(int m) override
    {
        Progress::setMaximum(m);
        // The bar's maximum is kept at least 1 so an empty item list still gives a valid range;
        // the position is clamped to it.
        bar_->setMaximum(std::max(m, 1));
    }
    void setPosition(int p) override
    {
        Progress::setPosition(p);
        bar_->setValue(std::min(p, bar_->maximum()));
    }
    bool isStopRequested() override
    {
        // Letting events through here is what lets a click on the running stage's button be
        // handled while the stage's loop runs.
        QCoreApplication::processEvents();
        return stop_;
    }
    void reset()
    {
        // Clearing the flag before each run keeps an earlier stop request from ending the next
        // stage.
        stop_ = false;
        setMaximum(1);
        setPosition(0);
    }

private:
    QProgressBar* bar_;
};

GenerationWindow::GenerationWindow(db::Database& db, Prompter& prompter, int year, WindowState* state,
                                   std::function<void(QWidget*)> openPrecision, QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), year_(year), state_(state),
      openPrecision_(std::move(openPrecision)), log_(std::make_unique<GenerationLog>())
{
    setObjectName(GenerationWindowName);
    setWindowTitle(GenerationCaption);

    auto* buttons = new QVBoxLayout;
    for (int i = 0; i < 10; ++i) {
        stages_[i] = new QPushButton(QString::fromUtf8(Faces[i].caption), this);
        stages_[i]->setToolTip(QString::fromUtf8(Faces[i].hint));
        stages_[i]->setStyleSheet(QStringLiteral("text-align: left; padding: 3px 8px;"));
        buttons->addWidget(stages_[i]);
        connect(stages_[i], &QPushButton::clicked, this, [this, i] { stageClicked(i + 1); });
    }
    outside_ = new QPushButton(QStringLiteral("Внешний загрузчик..."), this);
    outside_->setToolTip(QStringLiteral("Заполнить grf, str и pkz внешней программой"));
    buttons->addWidget(outside_);
    connect(outside_, &QPushButton::clicked, this, [this] { runOutsideLoader(); });
    buttons->addStretch();

    yearLabel_ = new QLabel(this);
    stageBar_ = new QProgressBar(this);
    stageBar_->setRange(0, 10);
    stageBar_->setValue(0);
    stageBar_->setFormat(QStringLiteral("этап %v из %m"));
    itemBar_ = new QProgressBar(this);
    logView_ = new QPlainTextEdit(this);
    logView_->setReadOnly(true);
    logView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    logView_->setMinimumWidth(520);
    close_ = new QPushButton(QStringLiteral("Закрыть"), this);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(yearLabel_);
    right->addWidget(stageBar_);
    right->addWidget(itemBar_);
    right->addWidget(logView_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close_);
    right->addLayout(bottom);

    auto* top = new QHBoxLayout(this);
    top->addLayout(buttons);
    top->addLayout(right, 1);
    resize(900, 460);

    progress_ = new StageProgress(itemBar_);
    // After every log change the whole text is rewritten and the view scrolled to the bottom so
    // the latest step is visible.
    log_->changed = [this] {
        logView_->setPlainText(log_->text());
        logView_->verticalScrollBar()->setValue(logView_->verticalScrollBar()->maximum());
    };
    // A throwaway generator, built only to show which structure year this report year uses.
    ThemeGenerator probe(db_, prompter_, *progress_, *log_, year_);
    yearLabel_->setText(QStringLiteral("Год отчета: %1, структура %2 года").arg(year_).arg(probe.structureYear()));
}

GenerationWindow::~GenerationWindow()
{
    delete progress_;
}

void GenerationWindow::stageClicked(int stage)
{
    // While a stage runs, only a click on its own button does anything: it requests a stop.
    if (running_) {
        if (running_ == stage)
            progress_->requestStop();
        return;
    }
    if (stage == 1) {
        // The last chosen folder is offered as the start and saved again only when a folder is
        // picked.
        const QString start = state_ ? state_->value(GenerationWindowName, FolderKey).toString() : QString();
        const auto folder = prompter_.chooseFolder(QStringLiteral("Папка с файлами GRF.DBF, STR.DBF, POKAZ.DBF"), start);
        if (!folder)
            return;
        if (state_)
            state_->setValue(GenerationWindowName, FolderKey, *folder);
        runStage(1, *folder);
        return;
    }
    runStage(stage);
}

void GenerationWindow::runStage(int stage, const QString& folder)
{
    ThemeGenerator generator(db_, prompter_, *progress_, *log_, year_);
    // Stages V, VII and IX return before running_ is set, so they never lock the window.
    if (stage == 5) {
        RowsEditorDialog(db_, generator.structureYear(), this).exec();
        return;
    }
    if (stage == 7) {
        if (openPrecision_)
            openPrecision_(this);
        return;
    }
    if (stage == 9) {
        ConditionBindingDialog(db_, prompter_, generator.structureYear(), this).exec();
        return;
    }

    QPushButton* button = stages_[stage - 1];
    const QString caption = button->text();
    running_ = stage;
    progress_->reset();
    stageBar_->setValue(stage);
    // Only the running stage's button stays enabled, relabelled as the stop button.
    for (QPushButton* b : stages_)
        b->setEnabled(b == button);
    outside_->setEnabled(false);
    close_->setEnabled(false);
    button->setText(QStringLiteral("Остановить"));
    // The destructor restores captions and enabled states and clears running_ on every exit from
    // runStage, including an exception.
    struct Restore {
        GenerationWindow* w;
        QPushButton* button;
        QString caption;
        ~Restore()
        {
            button->setText(caption);
            for (QPushButton* b : w->stages_)
                b->setEnabled(true);
            w->outside_->setEnabled(true);
            w->close_->setEnabled(true);
            w->running_ = 0;
        }
    } restore{this, button, caption};

    // Stage results are not used here: unit has already logged and shown them; stage I's own
    // errors are caught and shown here.
    switch (stage) {
    case 1:
        try {
            loadDescriptions(db_, folder, *log_);
        } catch (const DbfError& e) {
            log_->append(QStringLiteral(" ОШИБКА."));
            prompter_.error(e.text());
        } catch (const db::DbError& e) {
            log_->append(QStringLiteral(" ОШИБКА."));
            prompter_.error(QStringLiteral("Описания не загружены:\n") + e.message());
        }
        break;
    case 2: generator.splitKeys(); break;
    case 3: generator.generate(); break;
    case 4: generator.fillNext(); break;
    case 6: generator.fillItems(); break;
    case 8: generator.checkConditions(); break;
    case 10: generator.loadConditions(); break;
    default: break;
    }
}

void GenerationWindow::runOutsideLoader()
{
    FileDialog d;
    d.title = QStringLiteral("Внешний загрузчик");
    d.fileName = state_ ? state_->value(GenerationWindowName, LoaderKey).toString() : QString();
    d.filter = QStringLiteral("Импорт данных из dbf в gdb|DbfToGdb.exe|Все файлы|*");
    const auto program = prompter_.openFile(d);
    if (!program)
        return;
    if (state_)
        state_->setValue(GenerationWindowName, LoaderKey, *program);
    // running_ is set so closing is refused and stage clicks are taken as stop requests while the
    // loader runs.
    running_ = 1;
    close_->setEnabled(false);
    progress_->reset();
    log_->begin(QStringLiteral("Внешний загрузчик %1...").arg(QDir::toNativeSeparators(*program)));
    // The work tables must be visible to the loader's own connection.
    db_.commitRetaining();
    try {
        const int rc = vexa::structure::runOutsideLoader(*program, {db_.databaseName()}, *progress_);
        log_->append(rc == 0 ? QStringLiteral(" ok.") : QStringLiteral(" код завершения %1.").arg(rc));
    } catch (const DbfError& e) {
        log_->append(QStringLiteral(" ОШИБКА."));
        prompter_.error(e.text());
    }
    // The second commit runs whether the loader succeeded, returned a non-zero code or raised
    // DbfError.
    db_.commitRetaining();
    running_ = 0;
    close_->setEnabled(true);
}

void GenerationWindow::reject()
{
    // Escape and the close button both end here, so neither closes the window while something
    // runs.
    if (!running_)
        QDialog::reject();
}

void GenerationWindow::closeEvent(QCloseEvent* e)
{
    // Closing through the title bar is refused on the same condition.
    if (running_)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

} // namespace vexa::structure
