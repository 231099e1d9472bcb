#pragma once
// Writes one exchange file, streaming: records go to disk as they are
// produced, so a file of any size costs the same memory.
//
// The file is written beside its final name and takes that name only when
// finish() succeeds; a failure or a writer dropped unfinished leaves any
// earlier file of that name as it was.

#include "exchange/ExchangeFormat.h"

#include <QString>
#include <memory>

namespace vexa {
class Progress;
}
namespace vexa::db {
class Query;
}

namespace vexa::exchange {

// A failure to write the file (disk full, no folder, no rights...).
class WriteError : public std::runtime_error {
public:
    explicit WriteError(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

class ExchangeWriter {
public:
    // Opens the temporary file and writes the declaration line; throws WriteError.
    explicit ExchangeWriter(const QString& path);
    ~ExchangeWriter();
    ExchangeWriter(const ExchangeWriter&) = delete;
    ExchangeWriter& operator=(const ExchangeWriter&) = delete;

    // The header elements, in order; call once, before any record.
    void writeHeader(const NamedValues& elements);
    // One record; an empty value is written as an element without text.
    void writeRecord(const QString& element, const NamedValues& fields);
    // Every row of an executed select, each as a record named `element`
    // with the query's columns in their order. Steps the progress per row
    // when given. Returns the number of records.
    int writeRecords(const QString& element, db::Query& rows, Progress* progress = nullptr);

    // Closes the document and puts the file in place; throws WriteError.
    void finish();
    const QString& path() const { return path_; }

    struct Impl;

private:
    QString path_;
    std::unique_ptr<Impl> d_;
};

} // namespace vexa::exchange
