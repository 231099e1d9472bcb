#pragma once
// The text document made without a template: heading lines and the grid
// as a table (titles row first), written as .docx or .odt from scratch.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace vexa::documents {

struct PlainTable {
    QStringList heading;             // paragraphs above the table; the first is bold
    QStringList titles;              // column titles; "\n" breaks a line
    std::vector<int> widths;         // column widths in pixels of the grid
    std::vector<bool> rightAligned;  // numbers are aligned right
    std::vector<QStringList> rows;   // cell texts
    bool boldLastRow = true;         // the last row of the table is bold
};

// Throws DocumentError.
void writePlainDocx(const PlainTable& table, const QString& path);
void writePlainOdt(const PlainTable& table, const QString& path);
// Writes a minimal .docx around its document part: the default font, its
// size in half-points and the space after a paragraph (twentieths of a
// point; negative: the word processor's own).
void writeWordPackage(const QByteArray& documentXml, const QString& path, const QString& font, int halfPoints,
                      int spacingAfter = -1);
// A .docx of plain lines in a fixed-width font (a log as it reads).
void writeLinesDocx(const QStringList& lines, const QString& path);

} // namespace vexa::documents
