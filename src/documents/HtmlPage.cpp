/*
 * Renders an HtmlGrid as one self-contained UTF-8 page. The heading appears as the title and as a
 * bold paragraph, followed by a header row of titles and one table row per grid row. Every piece
 * of text passes through htmlEscape.
 */
#include "documents/HtmlPage.h"

namespace vexa::documents {

// Escapes the five HTML-special characters and turns '\n' into <br>, so titles broken with "|"
// keep their breaks. '\r' is dropped, so "\r\n" gives a single break.
QString htmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        case '\n': out += QStringLiteral("<br>"); break;
        case '\r': break;
        default: out += c;
        }
    }
    return out;
}

QByteArray htmlPage(const HtmlGrid& g)
{
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>")
        + htmlEscape(g.heading) + QStringLiteral("</title>\n<style>\n"
                                                 "body { font-family: sans-serif; font-size: 10pt; }\n"
                                                 "p.heading { font-weight: bold; white-space: pre-wrap; }\n"
                                                 "table { border-collapse: collapse; }\n"
                                                 "th, td { border: 1px solid #808080; padding: 2px 4px; }\n"
                                                 "th { background: #e0e0e0; }\n"
                                                 "td.n { text-align: right; }\n"
                                                 "</style>\n</head>\n<body>\n");
    h += QStringLiteral("<p class=\"heading\">") + htmlEscape(g.heading) + QStringLiteral("</p>\n<table>\n<tr>");
    for (const QString& t : g.titles)
        h += QStringLiteral("<th>") + htmlEscape(t) + QStringLiteral("</th>");
    h += QStringLiteral("</tr>\n");
    for (const QStringList& row : g.rows) {
        h += QStringLiteral("<tr>");
        for (int i = 0; i < row.size(); ++i) {
            // When rightAligned is shorter than a row, the extra cells stay left-aligned. Row cell
            // counts are not compared with the titles.
            const bool right = size_t(i) < g.rightAligned.size() && g.rightAligned[size_t(i)];
            h += (right ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>")) + htmlEscape(row[i])
                + QStringLiteral("</td>");
        }
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</table>\n</body>\n</html>\n");
    return h.toUtf8();
}

} // namespace vexa::documents
