#pragma once
// A text document the exports write into: a template copy (.docx or .odt)
// holding the printed form with placeholders "[name]" and a table whose
// first data cell holds a start marker ("[начало]").

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace vexa::documents {

using Placeholders = std::vector<std::pair<QString, QString>>; // name without brackets, value

class TextDocument {
public:
    virtual ~TextDocument() = default;

    // Replaces every "[name]" in the body, the headers and the footers by its
    // value, also where the template splits the placeholder over several
    // runs of differently formatted text. Returns how many were replaced.
    virtual int replacePlaceholders(const Placeholders& values) = 0;

    // Finds the table cell holding `marker`; the rows are filled from it.
    virtual bool findStart(const QString& marker) = 0;
    // Column (1-based, counting merged cells by the columns they span) of
    // the start cell; 0 before findStart().
    virtual int startColumn() const = 0;
    // Deletes a column of the start cell's table; merged cells that cross
    // it narrow.
    virtual void deleteColumn(int col) = 0;
    // Adds a row like the start cell's row, above it, with the texts in the
    // cells from the start column on (texts beyond the row's last cell are
    // dropped).
    virtual void addRow(const QStringList& cells) = 0;
    // Ends the rows: when rows were added the start row goes, otherwise its
    // marker is replaced by a blank.
    virtual void finishRows() = 0;
    int rowsAdded() const { return rowsAdded_; }

    // Written as a spreadsheet is (Spreadsheet::save).
    virtual void save(const QString& path) = 0;

    // Reading back: the text of the body's paragraphs, one per line (table
    // cells included); the tables as rows of cell texts; whether all text
    // of a cell is bold.
    virtual QString text() const = 0;
    virtual std::vector<std::vector<QString>> table(int index) const = 0;
    virtual bool isBold(int table, int row, int col) const = 0;

protected:
    int rowsAdded_ = 0;
};

// Opens a template copy by its extension (.docx or .odt). Throws DocumentError.
std::unique_ptr<TextDocument> openTextDocument(const QString& path);

namespace detail {

// A piece of a paragraph's text as the fillers see it: a text node, or an
// element that stands for blanks, a tab or a line break.
struct TextPiece {
    enum class Kind { Text, Blanks, Single };
    Kind kind = Kind::Text;
    void* node = nullptr; // the format's node
    QString text;
};

// Replaces `key` by `value` in a paragraph made of `pieces`. `write` sets a
// Text piece's text or a Blanks piece's count; `drop` removes a piece
// consumed whole. Returns how many were replaced.
int replaceInPieces(std::vector<TextPiece>& pieces, const QString& key, const QString& value,
                    void (*write)(TextPiece&), void (*drop)(TextPiece&));

} // namespace detail

} // namespace vexa::documents
