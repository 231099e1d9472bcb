/*
 * Tests the prompter implementations without a screen. ScriptedPrompter is loaded with answers
 * that prompts consume in order, records every prompt it shows, and throws UnexpectedPrompt when
 * the next answer is missing or does not fit. ConsolePrompter is given in-memory streams by the
 * Console helper, so what it prints can be read back and what it reads can be scripted.
 */
#include "common/ConsolePrompter.h"
#include "common/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace vexa;

TEST(ScriptedPrompter, AnswersInOrderAndRecordsEverything)
{
    ScriptedPrompter p;
    // Five answers for the five prompts below that need one; message takes none, which is why
    // pending reaches zero.
    p.answer(Answer::Yes).enter("text").cancelInput().chooseFile("/x/a.xml").cancelDialog();

    p.message("Сообщение", "Готово", MessageIcon::Information);
    EXPECT_EQ(p.question("Запрос", "Удалить?", Buttons::YesNoCancel, Answer::Cancel), Answer::Yes);
    EXPECT_EQ(p.input("Ввод", "Имя:", "init"), std::optional<QString>("text"));
    EXPECT_EQ(p.input("Ввод", "Пароль:", {}, true), std::nullopt);
    EXPECT_EQ(p.saveFile({"Сохранить", "/x", "a.xml", "XML|*.xml"}), std::optional<QString>("/x/a.xml"));
    EXPECT_EQ(p.chooseFolder("Папка", "/x"), std::nullopt);

    EXPECT_EQ(p.pending(), 0u);
    // Each entry is the title and the prompt text; file dialogs show their suggested file name and
    // a folder dialog shows an empty text.
    EXPECT_EQ(p.transcript(), QStringList({"Сообщение: Готово", "Запрос: Удалить?", "Ввод: Имя:", "Ввод: Пароль:",
                                           "Сохранить: a.xml", "Папка: "}));
    EXPECT_EQ(p.messages(), QStringList({"Готово"}));
    EXPECT_EQ(p.shown()[1].defaultButton, Answer::Cancel);
    EXPECT_TRUE(p.shown()[3].masked);
    EXPECT_EQ(p.shown()[4].dialog.filter, "XML|*.xml");
}

TEST(ScriptedPrompter, UnexpectedPromptThrowsInsteadOfWaiting)
{
    {
        ScriptedPrompter p;
        EXPECT_THROW(p.question("Запрос", "Продолжить?", Buttons::OkCancel, Answer::Ok), UnexpectedPrompt);
    }
    {
        ScriptedPrompter p;
        p.enter("x");
        // An input answer does not fit a file dialog.
        EXPECT_THROW(p.openFile({"Открыть", {}, {}, {}}), UnexpectedPrompt);
    }
    {
        ScriptedPrompter p;
        p.answer(Answer::Ok); // not a button of a Yes/No question
        EXPECT_THROW(p.question("Запрос", "?", Buttons::YesNo, Answer::No), UnexpectedPrompt);
    }
    {
        ScriptedPrompter p;
        p.chooseFolderAnswer("/x");
        EXPECT_THROW(p.openFile({"Открыть", {}, {}, {}}), UnexpectedPrompt);
    }
    ScriptedPrompter p;
    try {
        p.input("Подключение к БД", "Пароль:", {}, true);
        FAIL() << "no exception";
    } catch (const UnexpectedPrompt& e) {
        // The exception text names the prompt's title, so a failing test shows which prompt was
        // not scripted.
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf("Подключение к БД"), -1) << e.what();
    }
    EXPECT_EQ(p.shown().size(), 1u); // recorded all the same
}

TEST(FilterText, SplitsIntoDescriptionAndPatterns)
{
    // Pieces pair up as description|patterns; the trailing dangling piece has no partner and is
    // dropped.
    const auto parts = splitFilter("Главная таблица базы данных (vexa.gdb)|vexa.gdb|Все файлы|*.*;*|dangling");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].description, "Главная таблица базы данных (vexa.gdb)");
    EXPECT_EQ(parts[0].patterns, "vexa.gdb");
    EXPECT_EQ(parts[1].patterns, "*.*;*");
}

namespace {

struct Console {
    char* outBuf = nullptr;
    size_t outSize = 0;
    // open_memstream collects everything written into a growing buffer; outBuf and outSize are
    // current only after a flush or close.
    std::FILE* out = open_memstream(&outBuf, &outSize);
    std::FILE* in;
    explicit Console(const char* input) : in(fmemopen(const_cast<char*>(input), std::strlen(input) + 0, "r")) {}
    // With no input given, the input stream holds a single space.
    Console() : in(fmemopen(const_cast<char*>(" "), 1, "r")) {}
    ~Console()
    {
        std::fclose(in);
        // out is closed before outBuf is freed, since the stream owns the buffer until it is
        // closed.
        std::fclose(out);
        std::free(outBuf);
    }
    QString written()
    {
        std::fflush(out);
        return QString::fromUtf8(outBuf, qsizetype(outSize));
    }
};

} // namespace

TEST(ConsolePrompter, WithoutStdinQuestionsTakeTheConfiguredOrDefaultAnswerAndInputsAreCancelled)
{
    struct Case {
        std::optional<Answer> configured;
        Buttons buttons;
        Answer defaultButton;
        Answer expected;
    };
    // The configured answer wins only when the question offers it; Yes on an OK/Cancel question
    // falls back to the default button.
    const Case cases[] = {
        {std::nullopt, Buttons::OkCancel, Answer::Cancel, Answer::Cancel},
        {Answer::Yes, Buttons::YesNo, Answer::No, Answer::Yes},
        {Answer::Yes, Buttons::OkCancel, Answer::Ok, Answer::Ok}, // not offered: the default
        {Answer::Cancel, Buttons::YesNoCancel, Answer::Yes, Answer::Cancel},
    };
    for (const auto& c : cases) {
        Console console;
        // The false tells the prompter not to read stdin, so answers come from configuration and
        // defaults only.
        ConsolePrompter p({c.configured, false}, console.out, console.in);
        EXPECT_EQ(p.question("Запрос", "Продолжить?", c.buttons, c.defaultButton), c.expected);
        EXPECT_TRUE(console.written().contains("Продолжить?"));
    }
    Console console;
    ConsolePrompter p({}, console.out, console.in);
    EXPECT_EQ(p.input("Ввод", "Имя:", "x"), std::nullopt);
    EXPECT_EQ(p.openFile({"Открыть", {}, {}, {}}), std::nullopt);
    p.message("Ошибка", "Строка 1\rСтрока 2", MessageIcon::Error);
    // A CR inside a message is printed as a line break.
    EXPECT_TRUE(console.written().contains("Ошибка: Строка 1\nСтрока 2"));
}

TEST(ConsolePrompter, ReadsStdinOnlyWhenToldAndNeverEchoesAMaskedAnswer)
{
    // Lines in order: n for the question, a password ending in CR LF, a file path, then end of
    // input.
    Console console("n\nsecret\r\n/tmp/a.xml\n");
    ConsolePrompter p({std::nullopt, true}, console.out, console.in);
    EXPECT_EQ(p.question("Запрос", "Удалить?", Buttons::YesNo, Answer::Yes), Answer::No);
    // The CR before the line feed is stripped from the answer.
    EXPECT_EQ(p.input("Подключение к БД", "Пароль:", {}, true), std::optional<QString>("secret"));
    EXPECT_EQ(p.saveFile({"Сохранить", {}, {}, {}}), std::optional<QString>("/tmp/a.xml"));
    EXPECT_EQ(p.input("Ввод", "Имя:", "x"), std::nullopt); // end of input: cancelled
    EXPECT_FALSE(console.written().contains("secret"));
}
