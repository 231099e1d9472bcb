// The exchange file itself: bytes written, values encoded and decoded,
// validation of hand-made and broken files, records as the reader sees them.

#include "ExchangeTestSupport.h"
#include "exchange/ExchangeReader.h"
#include "exchange/ExchangeSelection.h"
#include "exchange/ExchangeWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vexa;
using namespace vexa::exchange;

namespace {

// Returns the whole file, or an empty array when the file can't be opened. A missing file
// therefore compares equal to an empty one, which the stderr checks rely on.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes under a name in the temporary folder and returns the full path, so a test can
// create a file and hand it to a reader in one expression.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A file as another installation writes it: windows-1251 text.
QByteArray cp1251File(const QString& body)
{
    return QByteArray(Declaration) + "\r\n" + toCp1251(body);
}

// Validates as a non-reference file and records a test failure without stopping if that fails.
// Then it calls next() until it returns false, reusing one ExchangeRecord and copying it into the
// vector each time.
std::vector<ExchangeRecord> readRecords(const QString& path)
{
    ExchangeReader r(path);
    EXPECT_TRUE(r.validate(false).ok());
    std::vector<ExchangeRecord> out;
    ExchangeRecord rec;
    while (r.next(rec))
        out.push_back(rec);
    return out;
}

// While it lives, what the process writes on its standard error stream goes
// to a file; text() gives it.
class StderrCapture {
public:
    // Flushes stderr so earlier buffered text still reaches the real stream, and keeps a duplicate
    // of descriptor 2 in saved_. It then points descriptor 2 at the truncated file; the file's own
    // descriptor can be closed because dup2 left 2 referring to it.
    explicit StderrCapture(const QString& path) : path_(path)
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    // Restores on scope exit, so a test that ends early still gets its error stream back.
    ~StderrCapture() { restore(); }
    // Restores before reading, so buffered text is flushed into the file and later writes go to
    // the real stream again. A second call only rereads the file.
    QByteArray text()
    {
        restore();
        return readAll(path_);
    }

private:
    // A saved_ of -1 marks a capture already restored, so text() followed by the destructor
    // restores only once.
    void restore()
    {
        if (saved_ < 0)
            return;
        // The flush must come before dup2; otherwise bytes still buffered would land on the
        // original stream instead of the capture file.
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    QString path_;
    int saved_ = -1;
};

} // namespace

// The whole file is compared byte for byte: declaration, CRLF, the document on one line with no
// indentation, and a closing CRLF.
TEST(ExchangeWriter, WritesTheContractLayout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xml"));
    ExchangeWriter w(path);
    w.writeHeader({{QStringLiteral("SENDER"), SenderData}, {QStringLiteral("_GOD_"), QStringLiteral("2024")}});
    // Each value tests a rule. &, double quote, < and > become entities while the apostrophe
    // stays. The empty N1 becomes <N1/>. Each of the two CJK characters outside windows-1251
    // becomes its own '?', while Ё and № survive.
    w.writeRecord(QStringLiteral("TBL"), {{QStringLiteral("NTBL"), QStringLiteral("5")},
                                          {QStringLiteral("C1"), QStringLiteral("Иванов & \"Ко\" <ООО> 'x'")},
                                          {QStringLiteral("N1"), QString()},
                                          {QStringLiteral("C2"), QStringLiteral("日本 Ё №")}});
    w.finish();

    const QByteArray bytes = readAll(path);
    const QByteArray expected =
        QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<EGRUL><HEADER><SENDER>") +
        toCp1251(SenderData) + "</SENDER><_GOD_>2024</_GOD_></HEADER><DATA><TBL><NTBL>5</NTBL><C1>" +
        toCp1251(QStringLiteral("Иванов &amp; &quot;Ко&quot; &lt;ООО&gt; 'x'")) + "</C1><N1/><C2>" +
        toCp1251(QStringLiteral("?? Ё №")) + "</C2></TBL></DATA></EGRUL>\r\n";
    EXPECT_EQ(bytes, expected);
}

// Until finish() the target is not touched. After an invalid record name throws and the writer is
// dropped unfinished, the old content remains.
TEST(ExchangeWriter, FailedWriteLeavesThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("old.xml"), "previous");
    {
        ExchangeWriter w(path);
        w.writeHeader({});
        w.writeRecord(QStringLiteral("TBL"), {{QStringLiteral("NTBL"), QStringLiteral("1")}});
        // A record name containing a blank is refused with WriteError.
        EXPECT_THROW(w.writeRecord(QStringLiteral("bad name"), {}), WriteError);
        // dropped without finish()
    }
    EXPECT_EQ(readAll(path), QByteArray("previous"));
    // Only the original file is listed, so whatever side file the writer used is gone as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.xml")});
    // A target in a folder that doesn't exist is refused in the constructor, before anything is
    // written.
    EXPECT_THROW(ExchangeWriter(dir.filePath(QStringLiteral("no/such/folder/x.xml"))), WriteError);
}

TEST(ExchangeWriter, AFailedWriteIsToldInOurWordsOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xml"));
    const QString errors = dir.filePath(QStringLiteral("stderr.txt"));
    // A child process whose files may not grow past 64 KiB: the disk is full
    // for it. It answers 0 when the writer's own message told of the failure.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes: 1 means every write succeeded despite the limit, 2 means a WriteError with
        // some other message, and 3 means neither branch set a status.
        int status = 3;
        {
            StderrCapture capture(errors);
            // With SIGXFSZ at its default, passing RLIMIT_FSIZE would kill the child. Ignored, the
            // write call instead fails with an error the writer has to turn into WriteError.
            std::signal(SIGXFSZ, SIG_IGN);
            // 5000 records of about 100 characters each come to several hundred KiB, far past 64
            // KiB, so the limit is certainly hit.
            const rlimit limit{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            try {
                ExchangeWriter w(path);
                for (int i = 0; i < 5000; ++i)
                    w.writeRecord(QStringLiteral("TBL"), {{QStringLiteral("C1"), QString(100, QLatin1Char('x'))}});
                w.finish();
                status = 1;
            } catch (const WriteError& e) {
                // Only the prefix of the writer's message is checked; whatever follows it is not.
                status = e.message().startsWith(QStringLiteral("Ошибка записи в файл ")) ? 0 : 2;
            }
        }
        // _exit skips stdio flushing and atexit handlers, so every stream is flushed here first.
        std::fflush(nullptr);
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Nothing at all may reach stderr: no library or Qt warning, only the exception's own message.
    EXPECT_EQ(readAll(errors), QByteArray());
    // The broken output is removed, leaving no file at the target path.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(ExchangeValues, EncodeByKind)
{
    struct Case {
        db::Value value;
        const char* text;
    };
    // Doubles always get five decimals (12.5 → 12.50000). Decimals drop trailing zeros: 1250 at
    // scale 2 → 12.5, 700 → 7, -5 → -0.05. Dates print as dd.MM.yyyy with a 00:00:00 time. Strings
    // pass unescaped, since escaping is the writer's job, and a null gives empty text.
    const Case cases[] = {
        {db::Value(std::int64_t(-42)), "-42"},
        {db::Value(std::int64_t(7)), "7"},
        {db::Value(12.5), "12.50000"},
        {db::Value(-0.1), "-0.10000"},
        {db::Value(db::Decimal(1250, 2)), "12.5"},
        {db::Value(db::Decimal(700, 2)), "7"},
        {db::Value(db::Decimal(-5, 2)), "-0.05"},
        {db::Value(QDate(2024, 3, 5)), "05.03.2024 00:00:00"},
        {db::Value(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))), "31.12.2023 23:59:59"},
        {db::Value(QStringLiteral("a'b&c")), "a'b&c"},
        {db::Value(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeValue(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(ExchangeValues, DecodeByCatalogueType)
{
    using namespace fieldtype;
    struct Case {
        const char* text;
        int type;
        int scale;
        db::Value expected;
    };
    // Comma and point both work as the decimal mark. A BigInt keeps the digits as written, so
    // 12.50000 gets scale 5, not 2. Integers lose surrounding blanks and empty text is null.
    // Unparseable dates (slashes, 31 February, ISO order) become null, not errors. Dates without
    // leading zeros or with a time part still read, and Varchar is kept untouched.
    const Case cases[] = {
        {"12,5", BigInt, -2, db::Value(db::Decimal(125, 1))},
        {"12.5", BigInt, -2, db::Value(db::Decimal(125, 1))},
        {"12.50000", BigInt, -2, db::Value(db::Decimal(1250000, 5))},
        {" 7 ", Integer, 0, db::Value(std::int64_t(7))},
        {"-3", SmallInt, 0, db::Value(std::int64_t(-3))},
        {"2,25", Double, 0, db::Value(2.25)},
        {"", BigInt, -2, db::Value()},
        {"31.12.2023 23:59:59", Timestamp, 0, db::Value(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)))},
        {"31/12/2023", Timestamp, 0, db::Value()},
        {"05.03.2024 00:00:00", Date, 0, db::Value(QDate(2024, 3, 5))},
        {"5.3.2024", Date, 0, db::Value(QDate(2024, 3, 5))},
        {"31.02.2024", Date, 0, db::Value()},
        {"2024-03-05", Date, 0, db::Value()},
        {" текст ; -- ' ", Varchar, 0, db::Value(QStringLiteral(" текст ; -- ' "))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeValue(QString::fromUtf8(c.text), c.type, c.scale, QStringLiteral("F")), c.expected) << c.text;
    // Two decimal marks, an exponent, digits of another script, hex and infinity all throw
    // ValueError.
    for (const char* bad : {"12,5,0", "1e3", "abc", "١٢", "0x10", "inf"})
        EXPECT_THROW(decodeValue(QString::fromUtf8(bad), BigInt, -2, QStringLiteral("N1")), ValueError) << bad;
    // nan is refused for Double as well as for BigInt.
    EXPECT_THROW(decodeValue(QStringLiteral("nan"), Double, 0, QStringLiteral("X")), ValueError);
}

TEST(ExchangeValues, Cp1251CoversTheCodePage)
{
    // Every byte but 0x98 maps to a character and back.
    QByteArray all;
    // Every byte from 0x20 up must survive decoding and encoding unchanged. 0x98 is skipped, as
    // the comment says, and 0x7F is skipped too.
    for (int b = 0x20; b < 0x100; ++b)
        if (b != 0x98 && b != 0x7F)
            all.append(char(b));
    EXPECT_EQ(toCp1251(fromCp1251(all)), all);
    // The emoji is a surrogate pair in QString, yet it becomes a single '?', not two.
    EXPECT_EQ(toCp1251(QStringLiteral("Ёё№€ 😀")), QByteArray("\xA8\xB8\xB9\x88 ?"));
    // A control character becomes '?' while the tab is kept.
    EXPECT_EQ(fileSafeText(QStringLiteral("a\x01" "b\tc")), QStringLiteral("a?b\tc"));
}

TEST(ExchangeNames, FileNamesLoseSeparatorsAndParentSteps)
{
    // Slashes are dropped, and the two parent steps leave only a single leading dot, so no part of
    // the result can climb out of a folder.
    EXPECT_EQ(fileNamePart(QStringLiteral("../../etc/passwd")), QStringLiteral(".etcpasswd"));
    EXPECT_EQ(fileNamePart(QStringLiteral("ЦРБ\\Отделение/1")), QStringLiteral("ЦРБОтделение1"));
    // Blanks and dots inside an ordinary name are kept.
    EXPECT_EQ(fileNamePart(QStringLiteral("г. Зелмск")), QStringLiteral("г. Зелмск"));
    EXPECT_TRUE(isPlainIdentifier(QStringLiteral("N1")));
    EXPECT_TRUE(isPlainIdentifier(QStringLiteral("_GOD_")));
    // Refused: the empty name, a leading digit, a blank, a quote, and SQL punctuation such as ; --
    // and ).
    for (const char* bad : {"", "1A", "A B", "A\"", "A;--", "ROWS)"})
        EXPECT_FALSE(isPlainIdentifier(QString::fromUtf8(bad))) << bad;
}

TEST(ExchangeReader, ValidationMessagesInTheirOrder)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        bool reference;
        QString message; // empty: valid
    };
    const QByteArray decl = QByteArray(Declaration) + "\r\n";
    // HEADER and DATA are found by name at any depth and in either order. A file with no root
    // (empty or declaration only) gives NoRoot. VERSION_SPR is required only when validating as a
    // reference file. A document lacking both sections reports NoHeader rather than NoData, and a
    // DATA holding only whitespace gives EmptyData.
    const Case cases[] = {
        {"ok", decl + "<EGRUL><HEADER/><DATA><TBL><NTBL>1</NTBL></TBL></DATA></EGRUL>", false, {}},
        {"header after data", decl + "<EGRUL><DATA><TBL><A>1</A></TBL></DATA><HEADER/></EGRUL>", false, {}},
        {"nested sections", decl + "<X><Y><HEADER/></Y><Z><DATA><R><A/></R></DATA></Z></X>", false, {}},
        {"empty file", QByteArray(), false, text::NoRoot},
        {"declaration only", decl, false, text::NoRoot},
        {"no header", decl + "<EGRUL><DATA><TBL><A>1</A></TBL></DATA></EGRUL>", false, text::NoHeader},
        {"no version", decl + "<EGRUL><HEADER/><DATA><R><A/></R></DATA></EGRUL>", true, text::NoVersion},
        {"version", decl + "<EGRUL><HEADER><VERSION_SPR>05.03.2024</VERSION_SPR></HEADER><DATA><R><A/></R></DATA></EGRUL>",
         true, {}},
        {"no data", decl + "<EGRUL><HEADER/></EGRUL>", false, text::NoData},
        {"empty data", decl + "<EGRUL><HEADER/><DATA>\r\n  </DATA></EGRUL>", false, text::EmptyData},
        {"no header beats no data", decl + "<EGRUL/>", false, text::NoHeader},
    };
    for (const Case& c : cases) {
        ExchangeReader r(writeFile(dir, QString::fromUtf8(c.name) + QStringLiteral(".xml"), c.bytes));
        // message() is empty for a valid file.
        EXPECT_EQ(r.validate(c.reference).message(), c.message) << c.name;
    }
}

TEST(ExchangeReader, ParseErrorsGiveLineAndPosition)
{
    QTemporaryDir dir;
    // A truncated file, a mismatched tag on line 3, and UTF-8 bytes that are not UTF-8.
    ExchangeReader truncated(writeFile(dir, QStringLiteral("t.xml"), cp1251File(QStringLiteral("<EGRUL><HEADER/><DATA><TBL><NTBL>1</NT"))));
    const Validation t = truncated.validate(false);
    ASSERT_EQ(t.fault, Fault::Parse);
    EXPECT_EQ(t.parse.line, 2);
    EXPECT_TRUE(t.message().startsWith(QStringLiteral("Ошибка в строке 2, позиция "))) << t.message().toStdString();
    // The message carries a parenthesised part ending in ':' followed by CRLF.
    EXPECT_TRUE(t.message().contains(QStringLiteral("):\r\n"))) << t.message().toStdString();

    ExchangeReader mismatch(writeFile(dir, QStringLiteral("m.xml"),
                                      cp1251File(QStringLiteral("<EGRUL>\r\n<HEADER/>\r\n<DATA><TBL>Иванов</TBK></DATA></EGRUL>"))));
    const Validation m = mismatch.validate(false);
    ASSERT_EQ(m.fault, Fault::Parse);
    EXPECT_EQ(m.parse.line, 4);
    EXPECT_GT(m.parse.column, 10);
    // source holds the offending line decoded from windows-1251, so the Cyrillic text reads back
    // correctly.
    EXPECT_TRUE(m.parse.source.contains(QStringLiteral("Иванов</TBK>"))) << m.parse.source.toStdString();

    // A file that declares UTF-8 but carries windows-1251 bytes is a parse fault, not silently
    // garbled text.
    ExchangeReader encoding(writeFile(dir, QStringLiteral("e.xml"),
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<EGRUL><HEADER/><DATA><TBL><C1>" +
                                          toCp1251(QStringLiteral("Иванов")) + "</C1></TBL></DATA></EGRUL>"));
    EXPECT_EQ(encoding.validate(false).fault, Fault::Parse);
}

TEST(ExchangeReader, RecordsAsTheImportSeesThem)
{
    QTemporaryDir dir;
    // The file has two DATA sections; only the first supplies records.
    const QString path = writeFile(
        dir, QStringLiteral("r.xml"),
        cp1251File(QStringLiteral("<EGRUL>\r\n  <HEADER><SENDER>x</SENDER><_GOD_>2024</_GOD_></HEADER>\r\n  <DATA>\r\n"
                                  "    <TBL>\r\n      <NTBL>5</NTBL>\r\n      <C1> a &amp; b </C1>\r\n      <N1/>\r\n"
                                  "      <C2><![CDATA[<x>]]></C2>\r\n    </TBL>\r\n"
                                  "    <TBL/>\r\n    <TBL>   </TBL>\r\n"
                                  "    <KODIF><A>1<B>2</B></A></KODIF>\r\n"
                                  "  </DATA>\r\n  <DATA><SVOD><A>9</A></SVOD></DATA>\r\n</EGRUL>")));
    ExchangeReader r(path);
    ASSERT_TRUE(r.validate(false).ok());
    // Three TBL records and KODIF; the SVOD record in the second DATA is not counted.
    EXPECT_EQ(r.recordCount(), 4); // children of the first DATA
    // headerXml is the HEADER element alone, without the indentation around it.
    EXPECT_EQ(r.headerXml(), QStringLiteral("<HEADER><SENDER>x</SENDER><_GOD_>2024</_GOD_></HEADER>"));
    EXPECT_EQ(r.headerFields(), (NamedValues{{QStringLiteral("SENDER"), QStringLiteral("x")},
                                             {QStringLiteral("_GOD_"), QStringLiteral("2024")}}));

    std::vector<ExchangeRecord> recs;
    ExchangeRecord rec;
    while (r.next(rec))
        recs.push_back(rec);
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].name, QStringLiteral("TBL"));
    ASSERT_EQ(recs[0].fields.size(), 4u);
    // Entities are decoded, and blanks around a value are kept.
    EXPECT_EQ(recs[0].fields[1].value, QStringLiteral(" a & b "));
    EXPECT_EQ(recs[0].fields[2].value, QString());
    // CDATA content arrives as plain text.
    EXPECT_EQ(recs[0].fields[3].value, QStringLiteral("<x>"));
    EXPECT_FALSE(recs[0].empty);
    // A self-closing record and one holding only blanks both count as empty.
    EXPECT_TRUE(recs[1].empty);
    EXPECT_TRUE(recs[2].empty);
    // A field with a child element gives that record a fault text without making the file invalid.
    EXPECT_FALSE(recs[3].fault.isEmpty());
    // recordText serialises the parsed record again on one line, so the CDATA content comes back
    // escaped as &lt;x&gt;.
    EXPECT_EQ(recordText(recs[0]),
              QStringLiteral("<TBL><NTBL>5</NTBL><C1> a &amp; b </C1><N1/><C2>&lt;x&gt;</C2></TBL>"));
}

// The reader fills the records handed back to it again: over a file of
// many chunks, records of other shapes follow each other and none may keep
// a field, a value or a fault of the one whose storage it took over.
TEST(ExchangeReader, RecordsReadIntoOneVariableKeepNothingOfTheLastOne)
{
    struct Expected {
        QString xml;
        QString name;
        std::vector<std::pair<QString, QString>> fields;
        bool empty = false;
        bool fault = false;
    };
    // Five shapes repeat in turn: a four-field TBL, a one-field SVOD, a TBL with empty fields, an
    // empty TBL and a TBL with a nested element. Each record thus reuses storage left by a
    // different shape.
    auto expected = [](int i) -> Expected {
        const QString n = QString::number(i);
        switch (i % 5) {
        case 0:
            return {QStringLiteral("<TBL><NTBL>%1</NTBL><C1>Иванов %1</C1><N1>1.5</N1><S1>x</S1></TBL>").arg(n),
                    QStringLiteral("TBL"),
                    {{QStringLiteral("NTBL"), n}, {QStringLiteral("C1"), QStringLiteral("Иванов ") + n},
                     {QStringLiteral("N1"), QStringLiteral("1.5")}, {QStringLiteral("S1"), QStringLiteral("x")}}};
        case 1:
            return {QStringLiteral("<SVOD><A>%1</A></SVOD>").arg(n), QStringLiteral("SVOD"), {{QStringLiteral("A"), n}}};
        case 2:
            return {QStringLiteral("<TBL><NTBL></NTBL><C1/><N1>%1</N1></TBL>").arg(n), QStringLiteral("TBL"),
                    {{QStringLiteral("NTBL"), QString()}, {QStringLiteral("C1"), QString()}, {QStringLiteral("N1"), n}}};
        case 3: return {QStringLiteral("<TBL/>"), QStringLiteral("TBL"), {}, true};
        default:
            return {QStringLiteral("<TBL><NTBL>%1<X>1</X></NTBL></TBL>").arg(n), QStringLiteral("TBL"), {}, false, true};
        }
    };
    const int count = 8000; // several chunks of the file
    QString body = QStringLiteral("<EGRUL><HEADER/><DATA>");
    for (int i = 0; i < count; ++i)
        body += expected(i).xml + QStringLiteral("\r\n");
    body += QStringLiteral("</DATA></EGRUL>");
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("many.xml"), cp1251File(body));
    // The file must exceed three times 64 KiB, so the records span more than one chunk.
    ASSERT_GT(QFileInfo(path).size(), 3 * 64 * 1024);

    ExchangeReader r(path);
    ExchangeRecord rec;
    int i = 0;
    while (r.next(rec)) {
        const Expected e = expected(i);
        SCOPED_TRACE(e.xml.toStdString());
        // Record numbers start at 1.
        EXPECT_EQ(rec.number, i + 1);
        EXPECT_EQ(rec.name, e.name);
        EXPECT_EQ(rec.empty, e.empty);
        EXPECT_EQ(!rec.fault.isEmpty(), e.fault);
        // Fields of a faulty record are left unchecked.
        if (!e.fault) {
            ASSERT_EQ(rec.fields.size(), e.fields.size());
            for (size_t k = 0; k < e.fields.size(); ++k) {
                EXPECT_EQ(rec.fields[k].name, e.fields[k].first);
                EXPECT_EQ(rec.fields[k].value, e.fields[k].second);
            }
        }
        ++i;
    }
    EXPECT_EQ(i, count);
    // The faulty records do not fail the file as a whole.
    EXPECT_TRUE(r.finish(false).ok());
}

// The records are parsed ahead of the caller in a window of their own: a
// caller that stops after the first record, or leaves the reader, must find
// the reader neither stuck on a full window nor blind to the rest of the file.
TEST(ExchangeReader, ACallerThatStopsEarlyStillGetsTheWholeFilesVerdict)
{
    // With 20000 records the window of records read ahead fills while the caller holds only the
    // first.
    const int count = 20000; // far more than the window of records read ahead
    QString records;
    for (int i = 0; i < count; ++i)
        records += QStringLiteral("<TBL><NTBL>%1</NTBL><C1>Иванов</C1></TBL>\r\n").arg(i);
    const struct {
        const char* name;
        QString tail;
        bool leave; // destroyed without finish()
        Fault fault;
    } cases[] = {
        {"left after the first record", QStringLiteral("</DATA></EGRUL>"), true, Fault::None},
        {"finished after the first record", QStringLiteral("</DATA></EGRUL>"), false, Fault::None},
        {"broken after its data", QStringLiteral("</DATA><X></EGRUL>"), false, Fault::Parse},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(dir, QString::fromUtf8(c.name) + QStringLiteral(".xml"),
                                       cp1251File(QStringLiteral("<EGRUL><HEADER/><DATA>") + records + c.tail));
        ExchangeReader r(path);
        ExchangeRecord rec;
        ASSERT_TRUE(r.next(rec));
        EXPECT_EQ(rec.fields.at(0).value, QStringLiteral("0"));
        if (c.leave)
            continue;
        // finish() reads on from where the caller stopped, so recordCount covers all 20000 records
        // and the verdict covers the tail.
        const Validation v = r.finish(false);
        EXPECT_EQ(v.fault, c.fault);
        EXPECT_EQ(r.recordCount(), count);
        EXPECT_EQ(r.failed(), c.fault != Fault::None);
    }
}

TEST(ExchangeReader, EntitiesAreNeverExpanded)
{
    QTemporaryDir dir;
    // One entity expands into eight copies of a ten-character entity, and another refers to an
    // external system file.
    const QByteArray laughs = QByteArray(Declaration) +
                              "\r\n<!DOCTYPE EGRUL [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                              "<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>"
                              "<EGRUL><HEADER/><DATA><TBL><C1>&b;</C1></TBL><TBL><C1>&ext;</C1></TBL></DATA></EGRUL>";
    ExchangeReader r(writeFile(dir, QStringLiteral("ent.xml"), laughs));
    const Validation v = r.validate(false);
    // Either outcome passes: a Parse refusal, or values holding neither the expanded text nor the
    // file's content.
    if (v.ok()) {
        ExchangeRecord rec;
        while (r.next(rec)) {
            ASSERT_FALSE(rec.fields.empty());
            EXPECT_FALSE(rec.fields[0].value.contains(QStringLiteral("aaaa")));
            EXPECT_FALSE(rec.fields[0].value.contains(QStringLiteral("root:")));
        }
    } else {
        EXPECT_EQ(v.fault, Fault::Parse);
    }
}

TEST(ExchangeReader, RoundTripOfWrittenValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rt.xml"));
    // The values include an apostrophe, markup characters, an SQL comment, a CRLF inside the text,
    // surrounding blanks and an empty value. All must read back equal, so line breaks and blanks
    // are never trimmed.
    const QStringList values = {QStringLiteral("O'Brien"), QStringLiteral("a & b < c > d"), QStringLiteral(";--"),
                                QStringLiteral("строка\r\nвторая"), QStringLiteral("  пробелы  "), QString()};
    {
        ExchangeWriter w(path);
        w.writeHeader({{QStringLiteral("SENDER"), SenderData}});
        NamedValues fields;
        for (int i = 0; i < values.size(); ++i)
            fields.push_back({QStringLiteral("C%1").arg(i + 1), values[i]});
        w.writeRecord(QStringLiteral("TBL"), fields);
        w.finish();
    }
    // The writer was destroyed at the end of the block above, after finish(), before the file is
    // read.
    const auto recs = readRecords(path);
    ASSERT_EQ(recs.size(), 1u);
    ASSERT_EQ(recs[0].fields.size(), size_t(values.size()));
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(recs[0].fields[size_t(i)].value, values[i]) << i;
}

TEST(ExchangeSelection, PeriodCodesByClass)
{
    using workspace::PeriodClass;
    const QStringList quarters = workspace::quarterNames(false);
    struct Case {
        const char* name;
        PeriodClass cls;
        QStringList exported;
        QStringList imported;
    };
    // Each name yields the codes of the class asked for. A month range under Year gives month
    // numbers, a quarter under Month its three months, and a half-year under Quarter its two
    // quarters. Export and import differ only for a single month under Quarter. A quarter, or the
    // first three quarters, under HalfYear gives nothing.
    const Case cases[] = {
        {"Март", PeriodClass::Month, {"03"}, {"03"}},
        {"Март", PeriodClass::Quarter, {}, {"03"}},
        {"Январь - Май", PeriodClass::Year, {"01", "02", "03", "04", "05"}, {"01", "02", "03", "04", "05"}},
        {"II квартал", PeriodClass::Month, {"04", "05", "06"}, {"04", "05", "06"}},
        {"II квартал", PeriodClass::Quarter, {"II"}, {"II"}},
        {"II квартал", PeriodClass::HalfYear, {}, {}},
        {"I полугодие", PeriodClass::Quarter, {"I", "II"}, {"I", "II"}},
        {"I полугодие", PeriodClass::HalfYear, {"Iп"}, {"Iп"}},
        {"1-3 кварталы", PeriodClass::HalfYear, {}, {}},
        {"II полугодие", PeriodClass::Quarter, {"III", "IV"}, {"III", "IV"}},
        {"Весь год", PeriodClass::HalfYear, {"Iп", "IIп"}, {"Iп", "IIп"}},
        {"Весь год", PeriodClass::Year, {"год"}, {"год"}},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(exportPeriodCodes(name, c.cls, quarters), c.exported) << c.name;
        EXPECT_EQ(importPeriodCodes(name, c.cls, quarters), c.imported) << c.name;
    }
    // The other naming of the quarters works through the names the list shows.
    EXPECT_EQ(exportPeriodCodes(QStringLiteral("За 6 месяцев"), PeriodClass::Quarter, workspace::quarterNames(true)),
              QStringList{QStringLiteral("II")});
}

TEST(ExchangeSelection, FilePrefixes)
{
    const QStringList quarters = workspace::quarterNames(false);
    // A month gives its two-digit number. A range from January gives '1' followed by the last
    // month's number, as in Январь - Февраль → 1 + 02. Quarters and halves give their codes, each
    // followed by an underscore.
    const std::pair<const char*, const char*> cases[] = {
        {"Январь", "01_"},     {"Декабрь", "12_"},     {"Январь - Февраль", "102_"}, {"Январь - Ноябрь", "111_"},
        {"I квартал", "I_"},   {"IV квартал", "IV_"},  {"I полугодие", "Iп_"},       {"1-3 кварталы", "1-3_"},
        {"II полугодие", "IIп_"}, {"Весь год", "год_"}};
    for (const auto& [name, prefix] : cases)
        EXPECT_EQ(periodPrefix(QString::fromUtf8(name), quarters), QString::fromUtf8(prefix)) << name;
    // An unknown name gives no prefix at all, not an empty one.
    EXPECT_FALSE(periodPrefix(QStringLiteral("Неизвестно"), quarters).has_value());
    // A trailing blank in a code is tolerated.
    EXPECT_EQ(periodNameOfCode(QStringLiteral("Iп "), quarters), QStringLiteral("I полугодие"));
    EXPECT_EQ(periodNameOfCode(QStringLiteral("07"), quarters), QStringLiteral("Июль"));
    // The three-character range code doesn't map back to a name, so the result is empty.
    EXPECT_EQ(periodNameOfCode(QStringLiteral("102"), quarters), QString());
}

// The seed corpus of the fuzzer: each file gets the verdict its name
// announces, and reading in one pass gives the same verdict as checking
// first and reading after.
TEST(ExchangeCorpus, EveryFileGetsItsVerdictBothWays)
{
    const QDir dir(QStringLiteral(VEXA_EXCHANGE_CORPUS));
    const QStringList files = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    // At least 15 files, so an empty or misplaced corpus folder fails instead of passing
    // vacuously.
    ASSERT_GE(files.size(), 15);
    // Whatever a file holds, the parser says nothing on the error stream.
    QTemporaryDir scratch;
    StderrCapture capture(scratch.filePath(QStringLiteral("stderr.txt")));
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        // The file name decides the case: ref- files are validated as reference files, and bad-
        // files must be refused.
        const bool reference = name.startsWith(QStringLiteral("ref-"));
        ExchangeReader checked(dir.filePath(name));
        const Validation v = checked.validate(reference);
        EXPECT_EQ(v.ok(), !name.startsWith(QStringLiteral("bad-"))) << v.message().toStdString();
        int records = 0;
        ExchangeRecord rec;
        if (v.ok())
            while (checked.next(rec))
                ++records;
        // After validation, next() yields exactly recordCount records, and a refused file yields
        // none.
        EXPECT_EQ(records, v.ok() ? checked.recordCount() : 0);

        // A second reader streams without validate(); finish() afterwards must give the same fault
        // as checking first.
        ExchangeReader streamed(dir.filePath(name));
        int seen = 0;
        while (streamed.next(rec))
            ++seen;
        EXPECT_EQ(streamed.finish(reference).fault, v.fault);
        if (v.ok()) {
            EXPECT_EQ(seen, records);
        }
    }
    // Across every file, nothing may have reached stderr.
    EXPECT_EQ(capture.text(), QByteArray());
}
