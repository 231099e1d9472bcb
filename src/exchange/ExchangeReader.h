#pragma once
// Reads an exchange file without ever holding the whole document.
//
// validate() streams through the file once: it checks that the file is
// well-formed XML and finds, anywhere in the document, the first HEADER,
// the first VERSION_SPR and the first DATA, counting DATA's children.
// Then next() streams through the children of that DATA, one record at a
// time; memory stays that of a bounded window of records whatever the size
// of the file.
// A reader that must not act before the whole file is known good uses
// both passes; one that can undo its work uses next() alone and asks
// finish() for the verdict at the end.
//
// Entity references other than the predefined ones and character
// references are never expanded, and nothing is fetched from the network.

#include "exchange/ExchangeFormat.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace vexa::exchange {

// Structural faults, in the order the reader checks them.
enum class Fault {
    None,
    Parse,     // not well-formed XML
    NoRoot,    // no root element
    NoHeader,  // no HEADER anywhere
    NoVersion, // no VERSION_SPR anywhere (reference files only)
    NoData,    // no DATA anywhere
    EmptyData, // DATA without children
};

struct ParseProblem {
    int line = 0;
    int column = 0;
    QString source;      // the text of the file around the fault
    QString explanation; // the parser's own words
};

struct Validation {
    Fault fault = Fault::None;
    ParseProblem parse;
    bool ok() const { return fault == Fault::None; }
    // The message of the fault as the user sees it; empty when ok.
    QString message() const;
    // Whether HEADER was found (its text is then known, even when a later check failed).
    bool headerFound = false;
};

struct ExchangeField {
    QString name;  // element name as written
    QString value; // its text; empty for NULL
};

struct ExchangeRecord {
    QString name;                      // element name as written
    std::vector<ExchangeField> fields; // in document order
    int number = 0;                    // its place among the children of DATA, from 1
    // A child of DATA without children of its own: passed over by the import.
    bool empty = false;
    // A field that is not plain text (nested elements, entity references):
    // the record cannot be loaded; the text says why.
    QString fault;
};

class ExchangeReader {
public:
    explicit ExchangeReader(QString path);
    ~ExchangeReader();
    ExchangeReader(const ExchangeReader&) = delete;
    ExchangeReader& operator=(const ExchangeReader&) = delete;

    // First pass. With requireVersion, a missing VERSION_SPR is a fault.
    Validation validate(bool requireVersion);

    // Known after validate().
    const QString& headerXml() const { return headerXml_; }
    const NamedValues& headerFields() const { return headerFields_; }
    const QString& version() const { return version_; }
    // The number of element children of DATA ("всего записей").
    int recordCount() const { return recordCount_; }
    // The file declares windows-1251 but its bytes are UTF-8: its Russian
    // text reads as pairs of wrong letters ("Р°", "С‚"). Known once the whole
    // file was read (validate(), finish()).
    bool utf8UnderCp1251() const { return utf8UnderCp1251_; }

    // The records: the next child of the first DATA; false at its end, or
    // when the file stops parsing. After validate() this is a second pass
    // that ends with DATA; without it, the same pass goes on to the end of
    // the file in finish(), which then validates the whole file.
    bool next(ExchangeRecord& record);
    // Reads what is left of the file and gives its validation (the checks
    // of validate(), for the whole file); call when next() returned false.
    Validation finish(bool requireVersion);
    // Whether next() stopped at a fault of the file.
    bool failed() const;
    // Bytes read so far by next(), for a progress gauge.
    qint64 bytesRead() const;
    // next(): HEADER complete, and its text.
    bool headerSeen() const;
    QString headerSoFar() const;

    struct Impl;
    struct Ahead;

private:
    Validation validationOf(Impl& scan, bool requireVersion);
    void startRecords();
    void stopAhead();

    QString path_;
    bool validated_ = false;
    QString headerXml_;
    NamedValues headerFields_;
    QString version_;
    int recordCount_ = 0;
    bool utf8UnderCp1251_ = false;
    std::unique_ptr<Impl> d_;
    // The parse of the records runs ahead of the caller in a thread of its
    // own (while the caller writes one record, the next ones are read); it
    // is the only user of d_ until it ends. Declared after d_: it goes first.
    std::unique_ptr<Ahead> ahead_;
};

// The XML text of a record as it was read: <NAME><F1>v</F1><F2/></NAME>.
QString recordText(const ExchangeRecord& record);

// "Ошибка в строке L, позиция P (source):" CR LF explanation
QString parseErrorMessage(const ParseProblem& p);

} // namespace vexa::exchange
