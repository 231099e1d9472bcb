/*
 * Converts between column letters, cell names and ranges, and rewrites the references in A1 and
 * OpenDocument formula text after a sheet column or row is deleted. Both rewriters use
 * rangeAfterColumnDelete and rangeAfterRowDelete for the arithmetic. Each reference found becomes
 * a normalized CellRange, is shifted or dropped, and is written back with its dollar signs. The A1
 * rewriter scans character by character so it can skip string literals and words that are not
 * references. The OpenDocument rewriter splits the text on quotes and finds addresses with one
 * regex.
 */
#include "documents/CellRef.h"

#include <QRegularExpression>

namespace vexa::documents {

namespace {
// A column past this number makes columnNumber return 0, which every caller here treats as "not a
// column".
constexpr int MaxColumn = 16384; // XFD
}

QString columnLetters(int col)
{
    QString s;
    // This is bijective base 26: subtracting 1 before each step makes 26 give Z and 27 give AA.
    // For 28, r=1 gives B and col becomes 1; then r=0 gives A, so the result is AB.
    while (col > 0) {
        const int r = (col - 1) % 26;
        s.prepend(QChar(u'A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

int columnNumber(const QString& letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (QChar ch : letters) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z')
            return 0;
        // For "AB": n is 1 after A, then 1*26+2 = 28 after B.
        n = n * 26 + (c - u'A' + 1);
    }
    return n <= MaxColumn ? n : 0;
}

QString cellName(int row, int col)
{
    return columnLetters(col) + QString::number(row);
}

std::optional<CellPos> parseCell(const QString& ref)
{
    // Dollar signs are optional before the letters and before the digits, and they are dropped.
    // Row 0 and columns past the limit are refused below.
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]+)$"));
    const auto m = re.match(ref);
    if (!m.hasMatch())
        return std::nullopt;
    const int col = columnNumber(m.captured(1));
    const int row = m.captured(2).toInt();
    if (col == 0 || row <= 0)
        return std::nullopt;
    return CellPos{row, col};
}

std::optional<CellRange> parseRange(const QString& ref)
{
    const qsizetype colon = ref.indexOf(QLatin1Char(':'));
    const auto a = parseCell(colon < 0 ? ref : ref.left(colon));
    // Without a colon the range is a single cell. The corners are ordered by min and max, so
    // "C3:A1" gives the same range as "A1:C3".
    const auto b = colon < 0 ? a : parseCell(ref.mid(colon + 1));
    if (!a || !b)
        return std::nullopt;
    return CellRange{std::min(a->row, b->row), std::min(a->col, b->col), std::max(a->row, b->row),
                     std::max(a->col, b->col)};
}

QString rangeName(const CellRange& r)
{
    if (r.row1 == r.row2 && r.col1 == r.col2)
        return cellName(r.row1, r.col1);
    return cellName(r.row1, r.col1) + QLatin1Char(':') + cellName(r.row2, r.col2);
}

std::optional<CellRange> rangeAfterColumnDelete(const CellRange& r, int col)
{
    CellRange out = r;
    // A deleted column left of the range moves both edges left. One inside the range narrows the
    // right edge. One to the right leaves the range unchanged. For example, B:D with C deleted
    // gives B:C.
    if (col < r.col1) {
        --out.col1;
        --out.col2;
    } else if (col <= r.col2) {
        if (r.col1 == r.col2)
            return std::nullopt;
        --out.col2;
    }
    return out;
}

std::optional<CellRange> rangeAfterRowDelete(const CellRange& r, int row)
{
    CellRange out = r;
    if (row < r.row1) {
        --out.row1;
        --out.row2;
    } else if (row <= r.row2) {
        if (r.row1 == r.row2)
            return std::nullopt;
        --out.row2;
    }
    return out;
}

namespace {

bool isWordChar(QChar c)
{
    // Dots and dollar signs count as word characters, so text such as Sheet1.A1 or $A is read as
    // one word and not split at the punctuation.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('$');
}

QString unquoteSheet(QString s)
{
    if (s.startsWith(QLatin1Char('$')))
        s.remove(0, 1);
    // The leading dollar is removed first. Then a quoted sheet name loses its quotes and has its
    // doubled quotes undone, so 'It''s' gives It's.
    if (s.size() >= 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')))
        s = s.mid(1, s.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return s;
}

// Rebuilds "$A$1" keeping the dollar signs.
QString refText(const QString& colDollar, int col, const QString& rowDollar, const QString& row)
{
    return colDollar + columnLetters(col) + rowDollar + row;
}

const QString RefError = QStringLiteral("#REF!");

} // namespace

namespace {

enum class Axis { Column, Row };

std::optional<CellRange> rangeAfterDelete(const CellRange& r, Axis axis, int index)
{
    return axis == Axis::Column ? rangeAfterColumnDelete(r, index) : rangeAfterRowDelete(r, index);
}

QString shiftA1(const QString& text, Axis axis, int col, const QString& sheet)
{
    static const QRegularExpression sheetRe(
        QStringLiteral("('(?:[^']|'')+'|[\\w.]+)!"), QRegularExpression::UseUnicodePropertiesOption);
    // The lookahead rejects a match followed by a word character, '(', '.', '!' or '$'. So a
    // function name like LOG10( or a sheet prefix is never read as a cell.
    static const QRegularExpression cellRe(
        QStringLiteral("(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]+)(?::(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]+))?(?![\\w(.!$])"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression colRe(QStringLiteral("(\\$?)([A-Za-z]{1,3}):(\\$?)([A-Za-z]{1,3})(?![\\w(.!$])"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        // A string literal is copied whole up to its closing quote, doubled quotes included, so no
        // reference inside text is rewritten. An unclosed literal runs to the end of the text.
        if (c == QLatin1Char('"')) { // string literal, "" inside
            qsizetype j = i + 1;
            while (j < n) {
                if (text[j] == QLatin1Char('"')) {
                    if (j + 1 < n && text[j + 1] == QLatin1Char('"')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += text.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        // A reference can only start at a word boundary. Characters inside a word, and characters
        // that cannot start one, are copied one at a time.
        const bool boundary = i == 0 || !isWordChar(text[i - 1]);
        if (!boundary || !(isWordChar(c) || c == QLatin1Char('\''))) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        QString qualifier, sheetName;
        // The match is anchored at the current offset, so the sheet qualifier, and after it the
        // address, must start exactly here and not later in the text.
        const auto sm = sheetRe.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (sm.hasMatch()) {
            qualifier = sm.captured(0);
            sheetName = unquoteSheet(sm.captured(1));
            j = sm.capturedEnd(0);
        }
        // An unqualified reference belongs to the sheet being edited. A qualified one is rewritten
        // only when its unquoted name equals `sheet`, but it is consumed whole either way.
        const bool ours = qualifier.isEmpty() || sheetName == sheet;
        const auto cm = cellRe.match(text, j, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        // Three letters such as ZZZ pass the regex but exceed the last column. columnNumber then
        // gives 0, and the text is not treated as a cell.
        if (cm.hasMatch() && columnNumber(cm.captured(2)) > 0) {
            QString ref = cm.captured(0);
            if (ours) {
                const int c1 = columnNumber(cm.captured(2));
                const bool range = !cm.captured(6).isEmpty();
                const int c2 = range ? columnNumber(cm.captured(6)) : c1;
                const int r1 = cm.captured(4).toInt();
                const int r2 = range ? cm.captured(8).toInt() : r1;
                // For example, deleting column B turns D5 into C5 and B2:D2 into B2:C2, while a
                // lone reference to B7 becomes #REF!.
                const auto shifted = rangeAfterDelete(
                    CellRange{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)}, axis, col);
                // Rows keep their written text when only columns move.
                const QString row1 = axis == Axis::Column ? cm.captured(4) : (shifted ? QString::number(shifted->row1) : QString());
                const QString row2 = axis == Axis::Column ? cm.captured(8) : (shifted ? QString::number(shifted->row2) : QString());
                // A vanished reference keeps its sheet qualifier, which is emitted below, giving
                // for example Sheet1!#REF!.
                if (!shifted) {
                    ref = RefError;
                } else if (!range) {
                    ref = refText(cm.captured(1), shifted->col1, cm.captured(3), row1);
                } else {
                    ref = refText(cm.captured(1), shifted->col1, cm.captured(3), row1) + QLatin1Char(':')
                        + refText(cm.captured(5), shifted->col2, cm.captured(7), row2);
                }
            }
            out += qualifier + ref;
            i = cm.capturedEnd(0);
            continue;
        }
        // Whole-column ranges such as $B:$D change only when a column is deleted; a row deletion
        // leaves them as written.
        const auto km = colRe.match(text, j, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (km.hasMatch() && columnNumber(km.captured(2)) > 0 && columnNumber(km.captured(4)) > 0) {
            QString ref = km.captured(0);
            if (ours && axis == Axis::Column) {
                const int c1 = columnNumber(km.captured(2));
                const int c2 = columnNumber(km.captured(4));
                const auto shifted = rangeAfterColumnDelete(CellRange{1, std::min(c1, c2), 1, std::max(c1, c2)}, col);
                ref = shifted ? km.captured(1) + columnLetters(shifted->col1) + QLatin1Char(':') + km.captured(3)
                            + columnLetters(shifted->col2)
                              : RefError;
            }
            out += qualifier + ref;
            i = km.capturedEnd(0);
            continue;
        }
        // A sheet qualifier that is not followed by an address is copied on its own, and scanning
        // resumes right after the '!'.
        if (!qualifier.isEmpty()) {
            out += qualifier;
            i = j;
            continue;
        }
        // Not a reference: copy the whole word, so that no reference is found inside it.
        qsizetype k = i;
        // A leading quote that began no sheet name is copied together with the word that follows,
        // so that word is not scanned again.
        if (text[k] == QLatin1Char('\''))
            ++k;
        while (k < n && isWordChar(text[k]))
            ++k;
        out += text.mid(i, k - i);
        i = k;
    }
    return out;
}

QString shiftOdf(const QString& text, Axis axis, int col, const QString& sheet)
{
    // [$]['Sheet'|Sheet].[$]A[$]1, optionally ":" and a second address.
    static const QRegularExpression addrRe(
        QStringLiteral("(\\$?(?:'(?:[^']|'')+'|[^\\s.\\[\\]:;'()\"=+\\-*/<>&,!]+))?\\.(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]+)"
                       "(?::(\\$?(?:'(?:[^']|'')+'|[^\\s.\\[\\]:;'()\"=+\\-*/<>&,!]+))?\\.(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]+))?"),
        QRegularExpression::UseUnicodePropertiesOption);
    // Splitting on double quotes puts the string literals at odd indices, so only the even parts
    // are searched. A doubled quote inside a literal yields an empty even part, so the parity
    // still holds.
    const QStringList parts = text.split(QLatin1Char('"'));
    QStringList outParts;
    for (int p = 0; p < parts.size(); ++p) {
        if (p % 2 == 1) { // inside a string literal
            outParts << parts[p];
            continue;
        }
        const QString& s = parts[p];
        QString out;
        qsizetype last = 0;
        auto it = addrRe.globalMatch(s);
        while (it.hasNext()) {
            const auto m = it.next();
            out += s.mid(last, m.capturedStart(0) - last);
            last = m.capturedEnd(0);
            const QString sheet1 = unquoteSheet(m.captured(1));
            // Whether to rewrite is decided from the first address's sheet only. An unqualified
            // address such as .C10 refers to the sheet being edited.
            if (!sheet1.isEmpty() && sheet1 != sheet) {
                out += m.captured(0);
                continue;
            }
            const int c1 = columnNumber(m.captured(3));
            const bool range = !m.captured(8).isEmpty();
            const int c2 = range ? columnNumber(m.captured(8)) : c1;
            // A column past the last one leaves the match as plain text and not as an address.
            if (c1 == 0 || c2 == 0) {
                out += m.captured(0);
                continue;
            }
            const int r1 = m.captured(5).toInt();
            const int r2 = range ? m.captured(10).toInt() : r1;
            const auto shifted = rangeAfterDelete(
                CellRange{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)}, axis, col);
            // A vanished address loses its sheet name too, so only #REF! is written.
            if (!shifted) {
                out += RefError;
                continue;
            }
            QString row1 = m.captured(5), row2 = m.captured(10);
            if (axis == Axis::Row) {
                // Row deletions write the shifted rows back in the order they were written. For
                // example, deleting row 2 turns .A5:.A3 into .A4:.A2.
                row1 = QString::number(r1 <= r2 ? shifted->row1 : shifted->row2);
                row2 = QString::number(r1 <= r2 ? shifted->row2 : shifted->row1);
            }
            out += m.captured(1) + QLatin1Char('.') + refText(m.captured(2), c1 <= c2 ? shifted->col1 : shifted->col2,
                                                              m.captured(4), row1);
            if (range)
                out += QLatin1Char(':') + m.captured(6) + QLatin1Char('.')
                    + refText(m.captured(7), c1 <= c2 ? shifted->col2 : shifted->col1, m.captured(9), row2);
        }
        out += s.mid(last);
        outParts << out;
    }
    return outParts.join(QLatin1Char('"'));
}

} // namespace

// Each public wrapper fixes the axis: the index is a column for the first two functions and a row
// for the two Row variants.
QString shiftFormulaA1(const QString& text, int col, const QString& sheet)
{
    return shiftA1(text, Axis::Column, col, sheet);
}

QString shiftFormulaA1Row(const QString& text, int row, const QString& sheet)
{
    return shiftA1(text, Axis::Row, row, sheet);
}

QString shiftFormulaOdf(const QString& text, int col, const QString& sheet)
{
    return shiftOdf(text, Axis::Column, col, sheet);
}

QString shiftFormulaOdfRow(const QString& text, int row, const QString& sheet)
{
    return shiftOdf(text, Axis::Row, row, sheet);
}

} // namespace vexa::documents
