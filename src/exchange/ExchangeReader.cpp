#include "exchange/ExchangeReader.h"

#include "common/LogFile.h"
#include "common/OpenFiles.h"

#include <QFile>
#include <QHash>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <stdexcept>

namespace vexa::exchange {

namespace {

constexpr qint64 ChunkSize = 64 * 1024;
// The header is shown to the user as one line: a hostile file cannot make
// it grow without bound.
constexpr qsizetype HeaderTextLimit = 64 * 1024;

bool isBlank(const xmlChar* s, int len)
{
    for (int i = 0; i < len; ++i)
        if (s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '\n')
            return false;
    return true;
}

void appendEscaped(QByteArray& out, const char* s, qsizetype len)
{
    for (qsizetype i = 0; i < len; ++i) {
        switch (s[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
        default: out += s[i];
        }
    }
}

// Serialises a subtree from its events: <a/> for an element without content.
struct XmlText {
    QByteArray text;
    bool pendingOpen = false;
    bool truncated = false;

    void closePending()
    {
        if (pendingOpen) {
            text += '>';
            pendingOpen = false;
        }
    }
    void start(const QByteArray& name)
    {
        closePending();
        text += '<';
        text += name;
        pendingOpen = true;
    }
    void chars(const char* s, qsizetype len)
    {
        closePending();
        appendEscaped(text, s, len);
    }
    void end(const QByteArray& name)
    {
        if (pendingOpen) {
            text += "/>";
            pendingOpen = false;
        } else {
            text += "</";
            text += name;
            text += '>';
        }
    }
};

QString decodeSourceLine(const QByteArray& line)
{
    const QString utf8 = QString::fromUtf8(line);
    if (!utf8.contains(QChar(QChar::ReplacementCharacter)))
        return utf8;
    return fromCp1251(line);
}

// The text of the file's line `line` around `column` (both from 1).
QString sourceAround(const QString& path, int line, int column)
{
    QFile f(path);
    if (line <= 0 || !f.open(QIODevice::ReadOnly))
        return QString();
    QByteArray current;
    int n = 1;
    char buf[65536];
    while (n <= line) {
        const qint64 got = f.read(buf, sizeof buf);
        if (got <= 0)
            break;
        for (qint64 i = 0; i < got; ++i) {
            if (buf[i] == '\n') {
                if (n == line)
                    goto done;
                ++n;
                current.clear();
            } else if (n == line) {
                // Keep a window around the column only.
                current.append(buf[i]);
                if (current.size() > column + 200)
                    goto done;
            }
        }
    }
done:
    while (current.endsWith('\r'))
        current.chop(1);
    const qsizetype from = std::max<qsizetype>(0, column - 60);
    QByteArray window = current.mid(from, 120);
    QString s = readableText(decodeSourceLine(window)).simplified();
    if (from > 0)
        s.prepend(QStringLiteral("..."));
    if (from + 120 < current.size())
        s.append(QStringLiteral("..."));
    return s;
}

// Whether the file holds nothing but a declaration, comments, processing
// instructions and blanks: a document without a root element.
bool onlyProlog(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024)
        return false;
    QByteArray s = f.readAll();
    for (;;) {
        s = s.trimmed();
        if (s.startsWith("\xEF\xBB\xBF"))
            s = s.mid(3);
        else if (s.startsWith("<?") && s.indexOf("?>") > 0)
            s = s.mid(s.indexOf("?>") + 2);
        else if (s.startsWith("<!--") && s.indexOf("-->") > 0)
            s = s.mid(s.indexOf("-->") + 3);
        else
            break;
    }
    return s.isEmpty();
}

// Whether the bytes of a file read as windows-1251 are in truth UTF-8: every
// byte above 0x7F belongs to a well-formed multi-byte sequence. Russian
// text in windows-1251 almost never passes (a capital letter is followed by
// a small one, not by a byte 0x80-0xBF), while UTF-8 Russian text always does.
struct Utf8Look {
    int pending = 0; // continuation bytes still due
    qint64 sequences = 0;
    qint64 strays = 0;

    void scan(const char* data, qint64 size)
    {
        for (qint64 i = 0; i < size; ++i) {
            const auto c = static_cast<unsigned char>(data[i]);
            if (pending > 0) {
                if ((c & 0xC0) == 0x80) {
                    if (--pending == 0)
                        ++sequences;
                    continue;
                }
                ++strays;
                pending = 0;
            }
            if (c < 0x80)
                continue;
            if (c >= 0xC2 && c <= 0xDF)
                pending = 1;
            else if (c >= 0xE0 && c <= 0xEF)
                pending = 2;
            else if (c >= 0xF0 && c <= 0xF4)
                pending = 3;
            else
                ++strays;
        }
    }
    bool looksUtf8() const { return sequences > 0 && strays == 0 && pending == 0; }
};

// A field's text into its string: in place when it is plain ASCII (numbers
// and codes, nearly every field), so that the string's buffer serves the
// same field of the records that follow.
void assignUtf8(QString& out, const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    if (n == 0) {
        out = QString();
        return;
    }
    const char* s = bytes.constData();
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) {
            out = QString::fromUtf8(bytes);
            return;
        }
    out.resize(n);
    QChar* d = out.data();
    for (qsizetype i = 0; i < n; ++i)
        d[i] = QLatin1Char(s[i]);
}

void ignoreMessage(void*, const char*, ...) {}

// Some faults (a failed input conversion) are printed by libxml2 through its
// generic channel rather than the parser's handler: kept quiet while our
// parser runs, the fault itself still ends the parse.
class QuietGenericErrors {
public:
    QuietGenericErrors()
        : handler_(xmlGenericError)
        , context_(xmlGenericErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, &ignoreMessage);
    }
    ~QuietGenericErrors() { xmlSetGenericErrorFunc(context_, handler_); }

private:
    xmlGenericErrorFunc handler_;
    void* context_;
};

} // namespace

QString parseErrorMessage(const ParseProblem& p)
{
    return QStringLiteral("Ошибка в строке ") + QString::number(p.line) + QStringLiteral(", позиция ") +
           QString::number(p.column) + QStringLiteral(" (") + p.source + QStringLiteral(")") + QStringLiteral(":\r\n") +
           p.explanation;
}

QString Validation::message() const
{
    switch (fault) {
    case Fault::None: return QString();
    case Fault::Parse: return parseErrorMessage(parse);
    case Fault::NoRoot: return text::NoRoot;
    case Fault::NoHeader: return text::NoHeader;
    case Fault::NoVersion: return text::NoVersion;
    case Fault::NoData: return text::NoData;
    case Fault::EmptyData: return text::EmptyData;
    }
    return QString();
}

// The SAX side: one parse of the file, collecting what validation needs
// and, when asked, the records of the first DATA.
struct ExchangeReader::Impl {
    explicit Impl(bool collect) : collectRecords(collect) {}
    ~Impl()
    {
        releaseFile(this);
        if (ctxt) {
            if (ctxt->myDoc)
                xmlFreeDoc(ctxt->myDoc);
            xmlFreeParserCtxt(ctxt);
        }
    }

    const bool collectRecords;
    // Stop at the end of the first DATA (the file was validated before);
    // otherwise read on to the end so that the same pass validates it.
    bool stopAtDataEnd = false;
    xmlParserCtxtPtr ctxt = nullptr;
    QFile file;
    bool eof = false;
    bool transcode = false;
    Utf8Look utf8Look; // of a file transcoded from windows-1251
    QByteArray utf8;
    qint64 bytesRead = 0;

    // First fatal error.
    bool failed = false;
    int errorCode = 0;
    ParseProblem problem;

    int depth = 0; // depth of the next element to start (root: 0)
    bool rootSeen = false;

    // First HEADER
    int headerDepth = -1;
    bool headerSeen = false;
    XmlText headerText;
    NamedValues headerFields;
    QByteArray headerFieldText;

    // First VERSION_SPR
    int versionDepth = -1;
    bool versionSeen = false;
    bool versionChildDone = false;
    QByteArray versionText;

    // First DATA
    int dataDepth = -1;
    bool dataSeen = false;
    bool dataOpen = false;
    bool dataClosed = false;
    int count = 0;

    // The record being read (collectRecords only). Its fields are filled
    // in place: `used` of them belong to it, the rest are left from an
    // earlier record whose storage it reuses.
    bool inRecord = false;
    ExchangeRecord record;
    size_t used = 0;
    bool inField = false;
    QByteArray fieldText;
    std::deque<ExchangeRecord> ready;
    // Records handed back by next(), whose storage the next ones reuse.
    std::vector<ExchangeRecord> spare;

    // One shared string per element name (the parser's dictionary gives
    // each name one pointer); a small direct-mapped cache in front.
    struct NameSlot {
        const xmlChar* key = nullptr;
        QString name;
    };
    std::array<NameSlot, 256> nameSlots;
    std::vector<NameSlot> fieldNames; // by place in the record
    QHash<const xmlChar*, QString> names;
    QHash<const xmlChar*, QByteArray> rawNames;

    QString nameOf(const xmlChar* local, const xmlChar* prefix)
    {
        if (prefix)
            return QString::fromUtf8(reinterpret_cast<const char*>(prefix)) + QLatin1Char(':') +
                   QString::fromUtf8(reinterpret_cast<const char*>(local));
        NameSlot& slot = nameSlots[(reinterpret_cast<quintptr>(local) >> 3) & 255];
        if (slot.key == local)
            return slot.name;
        auto it = names.constFind(local);
        if (it == names.constEnd())
            it = names.insert(local, QString::fromUtf8(reinterpret_cast<const char*>(local)));
        slot.key = local;
        slot.name = *it;
        return *it;
    }
    QByteArray rawName(const xmlChar* local, const xmlChar* prefix)
    {
        if (prefix)
            return QByteArray(reinterpret_cast<const char*>(prefix)) + ':' +
                   QByteArray(reinterpret_cast<const char*>(local));
        auto it = rawNames.constFind(local);
        if (it != rawNames.constEnd())
            return *it;
        const QByteArray n(reinterpret_cast<const char*>(local));
        rawNames.insert(local, n);
        return n;
    }

    static bool is(const xmlChar* local, const xmlChar* prefix, const char* name)
    {
        return !prefix && xmlStrEqual(local, BAD_CAST name);
    }

    void onStart(const xmlChar* local, const xmlChar* prefix)
    {
        const int d = depth++;
        if (!rootSeen)
            rootSeen = true;

        if (headerDepth >= 0) {
            if (headerText.text.size() < HeaderTextLimit)
                headerText.start(rawName(local, prefix));
            else
                headerText.truncated = true;
            if (d == headerDepth + 1)
                headerFieldText.clear();
        } else if (!headerSeen && is(local, prefix, element::Header)) {
            headerSeen = true;
            headerDepth = d;
            headerText.start(element::Header);
        }

        if (versionDepth >= 0) {
            versionChildDone = true; // an element ends the first child's text
        } else if (!versionSeen && is(local, prefix, element::VersionSpr)) {
            versionSeen = true;
            versionDepth = d;
        }

        if (dataOpen) {
            if (d == dataDepth + 1) {
                ++count;
                if (collectRecords) {
                    inRecord = true;
                    if (!spare.empty()) {
                        record = std::move(spare.back());
                        spare.pop_back();
                    }
                    used = 0;
                    record.number = count;
                    record.name = nameOf(local, prefix);
                    record.empty = true;
                    record.fault = QString();
                }
            } else if (inRecord) {
                record.empty = false;
                if (d == dataDepth + 2) {
                    inField = true;
                    fieldText.resize(0); // keeps its buffer
                    // Records repeat their fields in the same order: the name
                    // at the same place is most likely the same one.
                    const size_t i = used++;
                    if (i >= fieldNames.size())
                        fieldNames.resize(i + 1);
                    NameSlot& slot = fieldNames[i];
                    if (slot.key != local || prefix) {
                        slot.key = prefix ? nullptr : local;
                        slot.name = nameOf(local, prefix);
                    }
                    if (i == record.fields.size())
                        record.fields.push_back({slot.name, QString()});
                    else if (record.fields[i].name.constData() != slot.name.constData())
                        record.fields[i].name = slot.name;
                    // its value is set when the field ends
                } else if (record.fault.isEmpty()) {
                    record.fault = QStringLiteral("Поле \"") +
                                   (used == 0 ? QString() : record.fields[used - 1].name) +
                                   QStringLiteral("\" содержит вложенный элемент \"") + nameOf(local, prefix) +
                                   QStringLiteral("\"");
                }
            }
        } else if (!dataSeen && is(local, prefix, element::Data)) {
            dataSeen = true;
            dataOpen = true;
            dataDepth = d;
        }
    }

    void onEnd(const xmlChar* local, const xmlChar* prefix)
    {
        const int d = --depth;
        if (headerDepth >= 0) {
            if (d == headerDepth) {
                headerText.end(element::Header);
                headerDepth = -1;
            } else {
                if (!headerText.truncated)
                    headerText.end(rawName(local, prefix));
                if (d == headerDepth + 1)
                    headerFields.push_back({nameOf(local, prefix), QString::fromUtf8(headerFieldText)});
            }
        }
        if (versionDepth >= 0) {
            if (d == versionDepth)
                versionDepth = -1;
            else if (d == versionDepth + 1)
                versionChildDone = true;
        }
        if (dataOpen) {
            if (d == dataDepth) {
                dataOpen = false;
                dataClosed = true;
                if (collectRecords && stopAtDataEnd)
                    xmlStopParser(ctxt); // nothing after the first DATA matters now
            } else if (inRecord && d == dataDepth + 2 && inField) {
                inField = false;
                assignUtf8(record.fields[used - 1].value, fieldText);
            } else if (inRecord && d == dataDepth + 1) {
                inRecord = false;
                record.fields.resize(used);
                ready.push_back(std::move(record));
                record = ExchangeRecord();
            }
        }
    }

    void onChars(const xmlChar* s, int len)
    {
        if (headerDepth >= 0) {
            if (headerText.text.size() < HeaderTextLimit)
                headerText.chars(reinterpret_cast<const char*>(s), len);
            else
                headerText.truncated = true;
            if (depth > headerDepth + 1)
                headerFieldText.append(reinterpret_cast<const char*>(s), len);
        }
        if (versionDepth >= 0 && !versionChildDone && depth == versionDepth + 1)
            versionText.append(reinterpret_cast<const char*>(s), len);
        if (inRecord) {
            if (inField) {
                fieldText.append(reinterpret_cast<const char*>(s), len);
            } else if (depth == dataDepth + 2 && !isBlank(s, len)) {
                record.empty = false; // text directly inside the record
            }
        }
    }

    void onReference(const xmlChar* name)
    {
        if (inRecord && record.fault.isEmpty())
            record.fault = QStringLiteral("Ссылка на сущность &") +
                           QString::fromUtf8(reinterpret_cast<const char*>(name)) +
                           QStringLiteral("; не допускается");
        if (inRecord)
            record.empty = false;
    }

    void onError(const xmlError* e)
    {
        if (failed || !e || e->level != XML_ERR_FATAL || (collectRecords && stopAtDataEnd && dataClosed))
            return;
        failed = true;
        errorCode = e->code;
        problem.line = e->line;
        problem.column = e->int2;
        problem.explanation = QString::fromUtf8(e->message ? e->message : "").trimmed();
    }

    // SAX entry points.
    static void start(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar*, int, const xmlChar**,
                      int, int, const xmlChar**)
    {
        static_cast<Impl*>(ctx)->onStart(local, prefix);
    }
    static void end(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar*)
    {
        static_cast<Impl*>(ctx)->onEnd(local, prefix);
    }
    static void chars(void* ctx, const xmlChar* s, int len) { static_cast<Impl*>(ctx)->onChars(s, len); }
    static void reference(void* ctx, const xmlChar* name) { static_cast<Impl*>(ctx)->onReference(name); }
    static void structuredError(void* ctx, xmlErrorPtr e) { static_cast<Impl*>(ctx)->onError(e); }

    bool open(const QString& path)
    {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            failed = true;
            problem.explanation = QStringLiteral("Не удалось открыть файл: ") + file.errorString();
            return false;
        }
        holdFile(this, path, HeldFileKind::Source);
        static xmlSAXHandler handler = [] {
            xmlSAXHandler h{};
            h.initialized = XML_SAX2_MAGIC;
            h.startElementNs = &Impl::start;
            h.endElementNs = &Impl::end;
            h.characters = &Impl::chars;
            h.cdataBlock = &Impl::chars;
            h.reference = &Impl::reference;
            h.serror = &Impl::structuredError;
            return h;
        }();
        const QByteArray name = QFile::encodeName(path);
        ctxt = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, name.constData());
        if (!ctxt) {
            failed = true;
            problem.explanation = QStringLiteral("Не удалось начать разбор файла");
            return false;
        }
        // No network, no entity substitution, no external DTD.
        int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
        // A file declared windows-1251 is turned into UTF-8 here, by table,
        // which is much cheaper than the parser's general converters.
        const QByteArray head = file.peek(512);
        if (head.startsWith("<?xml")) {
            const QByteArray declaration = head.left(head.indexOf("?>")).toLower();
            for (const char* enc : {"\"windows-1251\"", "'windows-1251'", "\"cp1251\"", "'cp1251'"})
                if (declaration.contains(enc))
                    transcode = true;
        }
        if (transcode)
            options |= XML_PARSE_IGNORE_ENC;
        xmlCtxtUseOptions(ctxt, options);
        return true;
    }

    // Feeds the next chunk; false at the end of the parse.
    bool feed()
    {
        if (eof || failed)
            return false;
        QuietGenericErrors quiet;
        char buf[ChunkSize];
        const qint64 got = file.read(buf, sizeof buf);
        if (got < 0) {
            failed = true;
            problem.explanation = QStringLiteral("Ошибка чтения файла: ") + file.errorString();
            eof = true;
            return false;
        }
        const bool last = got == 0;
        bytesRead += got;
        int rc;
        if (transcode && got > 0) {
            utf8Look.scan(buf, got);
            utf8.clear();
            appendCp1251AsUtf8(utf8, buf, got);
            rc = xmlParseChunk(ctxt, utf8.constData(), int(utf8.size()), 0);
        } else {
            rc = xmlParseChunk(ctxt, buf, int(got), last ? 1 : 0);
        }
        if (last)
            eof = true;
        const bool stopped = collectRecords && stopAtDataEnd && dataClosed;
        if (rc != 0 && !failed && !stopped) {
            // A fatal error that did not come through the handler.
            const xmlError* e = xmlCtxtGetLastError(ctxt);
            if (e)
                onError(e);
            if (!failed) {
                failed = true;
                errorCode = rc;
                problem.explanation = QStringLiteral("Ошибка разбора XML (код %1)").arg(rc);
            }
        }
        if (stopped)
            eof = true;
        return !eof && !failed;
    }
};

// The records parsed ahead of the caller, and what the caller may ask of
// the parse while it runs (a copy made under the lock after every chunk).
struct ExchangeReader::Ahead {
    // Records waiting for the caller at most; the parse waits for room.
    static constexpr size_t Window = 2048;

    std::mutex lock;
    std::condition_variable room;   // the caller took records, or the parse is to end
    std::condition_variable filled; // records came, or the parse ended
    std::deque<ExchangeRecord> queue;
    std::vector<ExchangeRecord> spare; // handed back by the caller, to be filled again
    bool cancel = false;  // the reader goes: end the parse now
    bool discard = false; // finish(): nobody takes records any more
    bool done = false;    // the parse ended (end of file, of DATA, or a fault)
    // The state of the parse as last published.
    bool dataClosed = false;
    bool failed = false;
    qint64 bytesRead = 0;
    bool headerSeen = false;
    QString header;
    std::thread worker;

    void run(Impl& d)
    {
        for (;;) {
            {
                std::unique_lock l(lock);
                room.wait(l, [&] { return cancel || discard || queue.size() < Window; });
                if (cancel)
                    break;
                for (ExchangeRecord& r : spare)
                    d.spare.push_back(std::move(r));
                spare.clear();
            }
            bool more = false;
            try {
                more = d.feed();
            } catch (const std::exception& e) {
                d.failed = true;
                d.problem.explanation = QString::fromLocal8Bit(e.what());
            }
            std::lock_guard l(lock);
            if (discard)
                d.ready.clear();
            while (!d.ready.empty()) {
                queue.push_back(std::move(d.ready.front()));
                d.ready.pop_front();
            }
            dataClosed = d.dataClosed;
            failed = d.failed;
            bytesRead = d.bytesRead;
            if (!headerSeen && d.headerSeen && d.headerDepth < 0) {
                headerSeen = true;
                header = QString::fromUtf8(d.headerText.text);
            }
            if (!more)
                done = true;
            filled.notify_one();
            if (!more)
                break;
        }
    }
};

ExchangeReader::ExchangeReader(QString path)
    : path_(std::move(path))
{
}

ExchangeReader::~ExchangeReader()
{
    if (ahead_) {
        {
            std::lock_guard l(ahead_->lock);
            ahead_->cancel = true;
        }
        ahead_->room.notify_one();
        ahead_->worker.join();
    }
}

void ExchangeReader::startRecords()
{
    if (d_)
        return;
    d_ = std::make_unique<Impl>(true);
    d_->stopAtDataEnd = validated_;
    if (!d_->open(path_))
        return;
    // The parser's globals are set up here, before a second thread uses it.
    xmlInitParser();
    ahead_ = std::make_unique<Ahead>();
    ahead_->worker = std::thread([a = ahead_.get(), d = d_.get()] {
        pthread_setname_np(pthread_self(), "exchange-read");
        a->run(*d);
    });
}

// Lets the parse run to its end without the caller and waits for it; d_ is
// the caller's again.
void ExchangeReader::stopAhead()
{
    if (!ahead_)
        return;
    {
        std::lock_guard l(ahead_->lock);
        ahead_->discard = true;
        ahead_->queue.clear();
    }
    ahead_->room.notify_one();
    ahead_->worker.join();
    ahead_.reset();
}

Validation ExchangeReader::validationOf(Impl& scan, bool requireVersion)
{
    Validation v;
    if (!scan.failed && scan.ctxt && !scan.ctxt->wellFormed) {
        scan.failed = true;
        scan.problem.explanation = QStringLiteral("Файл не является правильным XML-документом");
    }
    headerXml_ = QString::fromUtf8(scan.headerText.text);
    headerFields_ = scan.headerFields;
    version_ = QString::fromUtf8(scan.versionText).trimmed();
    recordCount_ = scan.count;
    v.headerFound = scan.headerSeen;
    utf8UnderCp1251_ = scan.transcode && scan.eof && scan.utf8Look.looksUtf8();

    if (scan.failed) {
        if (!scan.rootSeen && onlyProlog(path_)) {
            v.fault = Fault::NoRoot;
        } else {
            v.fault = Fault::Parse;
            v.parse = scan.problem;
            v.parse.source = sourceAround(path_, v.parse.line, v.parse.column);
        }
    } else if (!scan.rootSeen) {
        v.fault = Fault::NoRoot;
    } else if (!scan.headerSeen) {
        v.fault = Fault::NoHeader;
    } else if (requireVersion && !scan.versionSeen) {
        v.fault = Fault::NoVersion;
    } else if (!scan.dataSeen) {
        v.fault = Fault::NoData;
    } else if (scan.count == 0) {
        v.fault = Fault::EmptyData;
    }
    return v;
}

Validation ExchangeReader::validate(bool requireVersion)
{
    Impl scan(false);
    if (scan.open(path_))
        while (scan.feed()) {
        }
    validated_ = true;
    return validationOf(scan, requireVersion);
}

bool ExchangeReader::next(ExchangeRecord& record)
{
    startRecords();
    if (ahead_) {
        Ahead& a = *ahead_;
        std::unique_lock l(a.lock);
        a.filled.wait(l, [&] { return !a.queue.empty() || a.done || a.dataClosed; });
        if (a.queue.empty())
            return false;
        // The caller's previous record goes back to be filled again.
        std::swap(record, a.queue.front());
        a.spare.push_back(std::move(a.queue.front()));
        a.queue.pop_front();
        if (a.queue.size() + 1 == Ahead::Window)
            a.room.notify_one();
        return true;
    }
    while (d_->ready.empty())
        if (d_->dataClosed || !d_->feed())
            if (d_->ready.empty())
                return false;
    std::swap(record, d_->ready.front());
    d_->spare.push_back(std::move(d_->ready.front()));
    d_->ready.pop_front();
    return true;
}

Validation ExchangeReader::finish(bool requireVersion)
{
    startRecords();
    stopAhead();
    while (d_->feed()) {
    }
    return validationOf(*d_, requireVersion);
}

bool ExchangeReader::failed() const
{
    if (ahead_) {
        std::lock_guard l(ahead_->lock);
        return ahead_->failed;
    }
    return d_ && d_->failed;
}

qint64 ExchangeReader::bytesRead() const
{
    if (ahead_) {
        std::lock_guard l(ahead_->lock);
        return ahead_->bytesRead;
    }
    return d_ ? d_->bytesRead : 0;
}

bool ExchangeReader::headerSeen() const
{
    if (ahead_) {
        std::lock_guard l(ahead_->lock);
        return ahead_->headerSeen;
    }
    return d_ && d_->headerSeen && d_->headerDepth < 0;
}

QString ExchangeReader::headerSoFar() const
{
    if (ahead_) {
        std::lock_guard l(ahead_->lock);
        return ahead_->header;
    }
    return d_ ? QString::fromUtf8(d_->headerText.text) : QString();
}

QString recordText(const ExchangeRecord& r)
{
    XmlText x;
    const QByteArray name = r.name.toUtf8();
    x.start(name);
    for (const ExchangeField& f : r.fields) {
        const QByteArray fn = f.name.toUtf8();
        x.start(fn);
        // A value is echoed as far as a column could hold it, and some more.
        const QByteArray v = readableEcho(f.value, 250).toUtf8();
        if (!v.isEmpty())
            x.chars(v.constData(), v.size());
        x.end(fn);
    }
    x.end(name);
    return QString::fromUtf8(x.text);
}

} // namespace vexa::exchange
