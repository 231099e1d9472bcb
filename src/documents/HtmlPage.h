#pragma once
// The HTML page of a grid: the heading line first in the body, then the
// grid as a table of its titles and cells as shown. UTF-8.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace vexa::documents {

// &, <, >, " and ' as entities; line breaks as <br>.
QString htmlEscape(const QString& text);

struct HtmlGrid {
    QString heading;
    QStringList titles;
    std::vector<bool> rightAligned;
    std::vector<QStringList> rows;
};

QByteArray htmlPage(const HtmlGrid& grid);

} // namespace vexa::documents
