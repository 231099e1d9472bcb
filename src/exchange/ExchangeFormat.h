#pragma once
// The exchange file: the XML layout every installation reads and writes.
//
//   <?xml version="1.0" encoding="windows-1251"?>CR LF
//   <EGRUL><HEADER>...header elements...</HEADER><DATA>...records...</DATA></EGRUL>
//
// Single-byte windows-1251 without a byte-order mark, no indentation. A
// record element is named after its table, its children after the table's
// columns in the table's own order; an empty field element is NULL. This
// file holds the names, the fixed texts and the value encodings shared by
// the writer, the reader, the exports and the imports.

#include "db/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vexa::exchange {

inline const QString ProgramVersion = QStringLiteral("3.106");
inline const QString SenderData = QStringLiteral("Вексарий версии 3.106");
inline const QString SenderReference = QStringLiteral("Вексарий версии 3.106 [справочники]");
inline const QString SenderStructure = QStringLiteral("Вексарий версии 3.106 [структура таблиц]");

namespace element {
inline const char* const Root = "EGRUL";
inline const char* const Header = "HEADER";
inline const char* const Data = "DATA";
inline const char* const VersionSpr = "VERSION_SPR";
inline const QString Sender = QStringLiteral("SENDER");
inline const QString Year = QStringLiteral("_GOD_");
inline const QString Period = QStringLiteral("_PERIOD_");
inline const QString Lpu = QStringLiteral("_LPU_");
inline const QString Tables = QStringLiteral("_TABLES_");
inline const QString Version = QStringLiteral("VERSION_SPR");
} // namespace element

// The declaration line, followed by CR LF in every file.
inline constexpr char Declaration[] = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";

// File names proposed by the writers.
inline const QString ReferenceFileName = QStringLiteral("sprav.xml");
inline const QString StructureFileName = QStringLiteral("StrucTbl.xml");
inline const QString ExportJournalName = QStringLiteral("Export.log");
inline const QString ImportJournalName = QStringLiteral("Import.log");
inline const QString JournalSeparator = QStringLiteral("*********************************");

namespace text {
inline const QString NoRoot = QStringLiteral("Неправильный файл для загрузки (нет главной секции)!");
inline const QString NoHeader = QStringLiteral("Неправильный файл для загрузки (нет секции HEADER)!");
inline const QString NoVersion = QStringLiteral("Неправильный файл для загрузки (нет секции VERSION_SPR)!");
inline const QString NoData = QStringLiteral("Неправильный файл для загрузки (нет секции DATA)!");
inline const QString EmptyData = QStringLiteral("В файле нет данных для загрузки.");
inline const QString ChooseTable = QStringLiteral("Необходимо выбрать хотя бы одну таблицу!");
inline const QString ExportedRecords = QStringLiteral("Выгружено записей: ");
inline const QString ConfirmCaption = QStringLiteral("Подтверждение");
} // namespace text

// "Файл " name " уже существует. Заменить его?"
QString replaceQuestion(const QString& file);
// "Файл журнала \"" path "\" не найден!"
QString journalMissingText(const QString& path);

using NamedValues = std::vector<std::pair<QString, QString>>;

// ---- windows-1251 ------------------------------------------------------

// Whether the character has a windows-1251 byte.
bool inCp1251(QChar c);
// Text as windows-1251 bytes; a character the code page lacks becomes '?'.
QByteArray toCp1251(const QString& text);
QString fromCp1251(const QByteArray& bytes);
// Appends windows-1251 bytes as UTF-8 (0x98, which has no character, as U+FFFD).
void appendCp1251AsUtf8(QByteArray& out, const char* bytes, qsizetype size);
// The text as it will travel in a file: characters windows-1251 lacks and
// control characters XML 1.0 cannot carry (all below 0x20 except TAB, LF,
// CR) become '?'.
QString fileSafeText(const QString& text);

// ---- values ------------------------------------------------------------

// The text of a value as a writer writes it, by the value's kind:
// integers plain; floating point with five decimals; dates and timestamps
// "DD.MM.YYYY HH:NN:SS"; scaled numerics without trailing zeros and with
// "." as the point; text as it is; NULL empty.
QString encodeValue(const db::Value& value);

// Type codes of the database catalogue (RDB$FIELDS.RDB$FIELD_TYPE).
namespace fieldtype {
inline constexpr int SmallInt = 7;
inline constexpr int Integer = 8;
inline constexpr int Float = 10;
inline constexpr int Date = 12;
inline constexpr int Time = 13;
inline constexpr int Char = 14;
inline constexpr int BigInt = 16; // also NUMERIC(18,s)
inline constexpr int Boolean = 23;
inline constexpr int Double = 27;
inline constexpr int Timestamp = 35;
inline constexpr int Varchar = 37;
inline constexpr int Blob = 261;
} // namespace fieldtype

// A value that cannot be read as its column's type.
class ValueError : public std::runtime_error {
public:
    explicit ValueError(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The value a reader binds for a field text, by the target column's
// catalogue type and scale. Empty text is NULL. Numbers take "," or "." as
// the point; a timestamp or a date that does not read as
// "DD.MM.YYYY[ HH:NN[:SS]]" becomes NULL; text stays as it is. A number
// that does not read throws ValueError.
db::Value decodeValue(const QString& text, int type, int scale, const QString& column);

// "DD.MM.YYYY HH:NN:SS"
QString formatTimestamp(const QDateTime& t);
// "DD.MM.YYYY"
QString formatDate(const QDate& d);

// ---- names -------------------------------------------------------------

// A reference name made fit for a file name: path separators, ".." and
// control characters removed.
QString fileNamePart(const QString& name);
// Whether an element name can name a table or a column (letters, digits,
// '_' and '$', not starting with a digit).
bool isPlainIdentifier(const QString& name);

// ---- journals ----------------------------------------------------------

// Appends lines (windows-1251, each ended by CR LF) to a journal file,
// creating it when missing; past `limit` bytes the journal keeps its newest
// half. Returns false when the file cannot be written.
bool appendJournal(const QString& path, const QStringList& lines, qint64 limit = 1024 * 1024);

} // namespace vexa::exchange
