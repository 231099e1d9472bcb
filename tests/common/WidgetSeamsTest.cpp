/*
 * Drives WidgetPrompter's real Qt dialogs and checks window placement against a minimum size. Each
 * prompt call opens a modal dialog and blocks in its event loop, so whenShown arms a timer first;
 * the timer fires inside that loop, finds the dialog and answers it, which lets the prompt call
 * return. Other checks cover Russian button texts, which widget a box is parented to, and how
 * filters are written for the Qt file dialog.
 */
#include "common/Locale.h"
#include "common/WidgetPrompter.h"
#include "common/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vexa;

namespace {

// Runs `act` on the modal dialog as soon as it is up.
template <class Dialog>
void whenShown(std::function<void(Dialog*)> act)
{
    // Checks every 20 ms for the active modal widget; only a dialog of the wanted type is acted
    // on, and the timer then stops and deletes itself so it cannot act on a later dialog.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            // act runs after the timer is stopped, so answering the dialog cannot trigger a second
            // call.
            act(d);
        }
    });
    timer->start();
}

} // namespace

TEST(WidgetPrompter, MaskedInputHidesTheText)
{
    WidgetPrompter p;
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    QString caption;
    whenShown<QInputDialog>([&](QInputDialog* d) {
        mode = d->findChild<QLineEdit*>()->echoMode();
        caption = d->windowTitle();
        d->setTextValue("secret");
        d->accept();
    });
    // The fourth argument asks for masked entry, which shows as Password echo mode.
    EXPECT_EQ(p.input("Подключение к БД", "Пароль:", {}, true), std::optional<QString>("secret"));
    EXPECT_EQ(mode, QLineEdit::Password);
    EXPECT_EQ(caption, "Подключение к БД");

    // A rejected dialog gives no value.
    whenShown<QInputDialog>([](QInputDialog* d) { d->reject(); });
    EXPECT_EQ(p.input("Ввод", "Имя:", "x"), std::nullopt);
}

TEST(WidgetPrompter, QuestionKeepsItsDefaultButton)
{
    WidgetPrompter p;
    whenShown<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
        // The CR in the question text must arrive as an LF.
        EXPECT_EQ(box->text(), "Строка 1\nСтрока 2");
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(p.question("Удаление", "Строка 1\rСтрока 2", Buttons::YesNoCancel, Answer::Cancel), Answer::No);
}

TEST(WidgetPrompter, QuestionButtonsSpeakRussian)
{
    // Without Qt's Russian translation file the button texts would stay in English, so the test is
    // skipped.
    if (!QFileInfo::exists(qtTranslationFile()))
        GTEST_SKIP() << "Qt's Russian translation is not installed (" << qtTranslationFile().toStdString()
                     << ", package qt6-translations-l10n)";
    ASSERT_TRUE(installQtTranslation());
    struct Case {
        Buttons buttons;
        QStringList texts;
    };
    const Case cases[] = {
        {Buttons::YesNoCancel, {"Да", "Нет", "Отмена"}},
        {Buttons::YesNo, {"Да", "Нет"}},
        {Buttons::OkCancel, {"OK", "Отмена"}},
    };
    WidgetPrompter p;
    for (const Case& c : cases) {
        QStringList texts;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            // Texts are gathered in this fixed order of roles, not in layout order, with &
            // mnemonic markers removed.
            for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
                if (QAbstractButton* button = box->button(b))
                    texts << button->text().remove('&');
            box->reject();
        });
        p.question("Запрос", "Продолжить?", c.buttons, Answer::Cancel);
        EXPECT_EQ(texts, c.texts);
    }
}

TEST(WidgetPrompter, ABoxStandsOverTheModalWindowThatAsked)
{
    QWidget main;
    main.show();
    WidgetPrompter p(&main);
    // A modal dialog of main's is up while the question is asked.
    QDialog import(&main);
    import.setModal(true);
    import.show();
    QWidget* over = nullptr;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        over = box->parentWidget();
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(p.question("Загрузка", "Продолжить?", Buttons::YesNo, Answer::Yes), Answer::Yes);
    // The box is parented to the open modal dialog, not to main.
    EXPECT_EQ(over, &import);
    import.hide();

    // with no modal window up the box stands over the given parent
    whenShown<QMessageBox>([&](QMessageBox* box) {
        over = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    p.message("Загрузка", "Готово");
    EXPECT_EQ(over, &main);
}

TEST(WidgetPrompter, FilterForTheFileDialog)
{
    // Here the output is the description alone; in the second case each pattern list goes in
    // parentheses after its description, with ; turned into spaces and the filters joined by ;;.
    EXPECT_EQ(WidgetPrompter::qtFilter("Главная таблица базы данных (vexa.gdb)|vexa.gdb"),
              "Главная таблица базы данных (vexa.gdb)");
    EXPECT_EQ(WidgetPrompter::qtFilter("Файлы XML|*.xml|Все|*.xls;*.xlsx"), "Файлы XML (*.xml);;Все (*.xls *.xlsx)");
}

TEST(WindowPlacement, MinimumSizeHoldsForStoredAndNewWindows)
{
    QTemporaryDir dir;
    WindowState state(dir.filePath("w.ini"));
    state.setPlacement("TfLog", {QRect(30, 40, 200, 50), false});
    QWidget w;
    // The stored 200 × 50 is below the 380 × 100 minimum, so the window grows to the minimum, and
    // the later resize to 100 × 10 is clamped as well.
    restorePlacement(&w, state, "TfLog", {380, 100});
    EXPECT_EQ(w.minimumSize(), QSize(380, 100));
    EXPECT_EQ(w.size(), QSize(380, 100));
    w.resize(100, 10);
    EXPECT_EQ(w.size(), QSize(380, 100));
}
