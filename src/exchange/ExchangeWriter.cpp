/*
 * Streams one XML exchange file through a libxml2 text writer into a QSaveFile. The constructor
 * writes the declaration line itself, then gives libxml2 an output buffer that converts to
 * windows-1251 and writes through Impl::write into the QSaveFile, and opens the root element.
 * Every writer call goes through Impl::check, which collects libxml2's messages with XmlMessages
 * and throws WriteError on failure. Calls run header (explicit, or implied by the first record),
 * records, then finish, which closes DATA and the root, frees the writer and commits the file. A
 * writer destroyed earlier cancels the file.
 */
#include "exchange/ExchangeWriter.h"

#include "common/Progress.h"
#include "db/Query.h"

#include <QSaveFile>
#include <cstdarg>
#include <cstdio>
#include <libxml/encoding.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlwriter.h>

namespace vexa::exchange {

WriteError::WriteError(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

namespace {

// libxml2 prints what goes wrong in a writer (a failed write, a failed
// conversion) on the standard error stream unless it is given handlers:
// while a call of the writer runs, its words are kept here instead and go
// into the writer's own message.
class XmlMessages {
public:
    // The handlers in force are saved so the destructor can put them back.
    XmlMessages()
        : generic_(xmlGenericError)
        , genericContext_(xmlGenericErrorContext)
        , structured_(xmlStructuredError)
        , structuredContext_(xmlStructuredErrorContext)
    {
        xmlSetGenericErrorFunc(this, &XmlMessages::generic);
        xmlSetStructuredErrorFunc(this, &XmlMessages::structured);
    }
    ~XmlMessages()
    {
        xmlSetGenericErrorFunc(genericContext_, generic_);
        xmlSetStructuredErrorFunc(structuredContext_, structured_);
    }
    XmlMessages(const XmlMessages&) = delete;
    XmlMessages& operator=(const XmlMessages&) = delete;

    // The first message, on one line.
    QString text() const { return QString::fromUtf8(text_).simplified(); }

private:
    // Only the first structured message is kept; later ones are dropped.
    static void structured(void* context, xmlErrorPtr error)
    {
        auto* self = static_cast<XmlMessages*>(context);
        if (self->text_.isEmpty() && error && error->message)
            self->text_ = error->message;
    }
    static void generic(void* context, const char* format, ...)
    {
        auto* self = static_cast<XmlMessages*>(context);
        // Collection stops once past 1000 bytes, and vsnprintf cuts each piece to 511 characters.
        if (self->text_.size() > 1000)
            return;
        char buffer[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        self->text_ += buffer;
    }

    xmlGenericErrorFunc generic_;
    void* genericContext_;
    xmlStructuredErrorFunc structured_;
    void* structuredContext_;
    QByteArray text_;
};

} // namespace

struct ExchangeWriter::Impl {
    QSaveFile file;
    xmlTextWriterPtr writer = nullptr;
    bool headerDone = false;
    bool failed = false;

    explicit Impl(const QString& path) : file(path) {}

    // A short write sets failed and returns -1, which libxml2 takes as an output error.
    static int write(void* ctx, const char* buffer, int len)
    {
        auto* self = static_cast<Impl*>(ctx);
        if (self->file.write(buffer, len) != len) {
            self->failed = true;
            return -1;
        }
        return len;
    }
    // Closing the libxml2 buffer must not close the QSaveFile: ExchangeWriter commits or cancels
    // it itself.
    static int close(void*) { return 0; }

    // Runs one call of the writer; a failure becomes WriteError with the
    // file's reason, or libxml2's when the file has none.
    template <class Call>
    void check(Call&& call)
    {
        XmlMessages messages;
        const int rc = call();
        // failed stays set, so once the file has failed, every later call throws too.
        if (rc < 0 || failed) {
            // The file's own error is preferred; libxml2's message is used only when the file
            // reports none, and the file's text is the last resort.
            QString reason = file.error() != QFileDevice::NoError ? file.errorString() : messages.text();
            if (reason.isEmpty())
                reason = file.errorString();
            throw WriteError(QStringLiteral("Ошибка записи в файл ") + file.fileName() + QStringLiteral(": ") + reason);
        }
    }

    void startElement(const QByteArray& name)
    {
        check([&] { return xmlTextWriterStartElement(writer, BAD_CAST name.constData()); });
    }
    void endElement() { check([&] { return xmlTextWriterEndElement(writer); }); }
    void text(const QString& value)
    {
        // An empty value writes no text, so the element is only opened and closed.
        if (value.isEmpty())
            return;
        // libxml2 takes UTF-8; the encoder turns it into windows-1251 on output.
        const QByteArray utf8 = fileSafeText(value).toUtf8();
        check([&] { return xmlTextWriterWriteString(writer, BAD_CAST utf8.constData()); });
    }
    void element(const QByteArray& name, const QString& value)
    {
        startElement(name);
        text(value);
        endElement();
    }
};

namespace {

QByteArray checkedName(const QString& name)
{
    // A name that isPlainIdentifier refuses throws before any part of that element is written.
    if (!isPlainIdentifier(name))
        throw WriteError(QStringLiteral("Недопустимое имя элемента: ") + name);
    return name.toUtf8();
}

} // namespace

ExchangeWriter::ExchangeWriter(const QString& path)
    : path_(path)
    , d_(std::make_unique<Impl>(path))
{
    if (!d_->file.open(QIODevice::WriteOnly))
        throw WriteError(QStringLiteral("Не удалось создать файл ") + path + QStringLiteral(": ") +
                         d_->file.errorString());
    // The declaration goes straight to the file with CRLF; the libxml2 writer is never asked to
    // start a document, so it writes no declaration of its own.
    const QByteArray declaration = QByteArray(Declaration) + "\r\n";
    if (d_->file.write(declaration) != declaration.size())
        throw WriteError(QStringLiteral("Ошибка записи в файл ") + path + QStringLiteral(": ") +
                         d_->file.errorString());
    // If this or a later step throws, d_ is destroyed with the uncommitted QSaveFile, which leaves
    // no file under the final name.
    xmlCharEncodingHandlerPtr encoder = xmlFindCharEncodingHandler("windows-1251");
    if (!encoder)
        throw WriteError(QStringLiteral("Кодировка windows-1251 недоступна"));
    xmlOutputBufferPtr out = xmlOutputBufferCreateIO(&Impl::write, &Impl::close, d_.get(), encoder);
    if (!out)
        throw WriteError(QStringLiteral("Не удалось начать запись файла ") + path);
    d_->writer = xmlNewTextWriter(out); // owns `out` from here on
    if (!d_->writer) {
        // The writer was not created, so the buffer is still this code's to close.
        xmlOutputBufferClose(out);
        throw WriteError(QStringLiteral("Не удалось начать запись файла ") + path);
    }
    d_->startElement(element::Root);
}

ExchangeWriter::~ExchangeWriter()
{
    if (d_->writer) {
        // Freeing flushes, and a failure there has no one to report to, so its messages are
        // silenced.
        XmlMessages quiet;
        xmlFreeTextWriter(d_->writer);
    }
    // Discards the temporary file when finish() never committed it.
    d_->file.cancelWriting();
}

void ExchangeWriter::writeHeader(const NamedValues& elements)
{
    // A second header would nest a second DATA element, so it is refused.
    if (d_->headerDone)
        throw WriteError(QStringLiteral("Заголовок файла уже записан"));
    d_->startElement(element::Header);
    for (const auto& [name, value] : elements)
        d_->element(checkedName(name), value);
    d_->endElement();
    d_->headerDone = true;
    // DATA is opened here, so every record lands inside it; finish() closes it.
    d_->startElement(element::Data);
}

void ExchangeWriter::writeRecord(const QString& elementName, const NamedValues& fields)
{
    // A record without a header first gets an empty header.
    if (!d_->headerDone)
        writeHeader({});
    d_->startElement(checkedName(elementName));
    for (const auto& [name, value] : fields)
        d_->element(checkedName(name), value);
    d_->endElement();
}

int ExchangeWriter::writeRecords(const QString& elementName, db::Query& rows, Progress* progress)
{
    if (!d_->headerDone)
        writeHeader({});
    // All names are checked before the first row is read, so a bad column name throws before any
    // record is written.
    const QByteArray recordName = checkedName(elementName);
    std::vector<QByteArray> names;
    for (int i = 0; i < rows.columnCount(); ++i)
        names.push_back(checkedName(rows.columnName(i)));
    int count = 0;
    while (rows.next()) {
        d_->startElement(recordName);
        for (int i = 0; i < int(names.size()); ++i) {
            const db::Value v = rows.value(i);
            d_->startElement(names[size_t(i)]);
            // A null value and an empty text come out the same: an element without text.
            if (!v.isNull())
                d_->text(encodeValue(v));
            d_->endElement();
        }
        d_->endElement();
        ++count;
        if (progress)
            progress->step();
    }
    return count;
}

void ExchangeWriter::finish()
{
    if (!d_->headerDone)
        writeHeader({});
    // Closes DATA, then the root element.
    d_->endElement(); // DATA
    d_->endElement(); // EGRUL
    // Flushing through check surfaces a write failure with a message before the writer is freed.
    d_->check([&] { return xmlTextWriterFlush(d_->writer); });
    {
        XmlMessages quiet;
        xmlFreeTextWriter(d_->writer); // flushes and closes the output buffer
        d_->writer = nullptr;
    }
    // failed can also be set by the final flush inside xmlFreeTextWriter; the closing CRLF follows
    // the root element.
    if (d_->failed || d_->file.write("\r\n", 2) != 2)
        throw WriteError(QStringLiteral("Ошибка записи в файл ") + path_ + QStringLiteral(": ") +
                         d_->file.errorString());
    // Only this commit gives the file its final name.
    if (!d_->file.commit())
        throw WriteError(QStringLiteral("Не удалось записать файл ") + path_ + QStringLiteral(": ") +
                         d_->file.errorString());
}

} // namespace vexa::exchange
