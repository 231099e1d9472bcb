#pragma once
// The text document made without a template: heading lines and the grid
// as a table (titles row first), written as .docx or .odt from scratch.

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
// A .docx of plain lines in a fixed-width font (a log as it reads).
void writeLinesDocx(const QStringList& lines, const QString& path);

} // namespace vexa::documents
