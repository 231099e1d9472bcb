/*
 * Picks the template reader for a text document by its extension, and holds the format-neutral
 * core of placeholder replacement. replaceInPieces() treats a paragraph as the concatenation of
 * its pieces and finds each occurrence of the key even across piece boundaries. It changes only
 * the pieces the match covers, through the caller's write and drop callbacks, and the format's own
 * node handling stays in those callbacks.
 */
#include "documents/TextDocument.h"

#include "documents/DocumentError.h"
#include "documents/DocxDocument.h"
#include "documents/OdtDocument.h"

#include <QFileInfo>

namespace vexa::documents {

std::unique_ptr<TextDocument> openTextDocument(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("docx"))
        return DocxDocument::open(path);
    if (ext == QLatin1String("odt"))
        return OdtDocument::open(path);
    throw DocumentError(QStringLiteral("Неизвестный формат текстового документа: %1").arg(path));
}

namespace detail {

int replaceInPieces(std::vector<TextPiece>& pieces, const QString& key, const QString& value,
                    void (*write)(TextPiece&), void (*drop)(TextPiece&))
{
    int count = 0;
    qsizetype from = 0;
    for (;;) {
        // The joined text is rebuilt on every pass, because the last replacement changed piece
        // texts and may have erased pieces.
        QString joined;
        for (const TextPiece& p : pieces)
            joined += p.text;
        // The search resumes after the inserted value, so a value that contains the key is not
        // replaced again.
        const qsizetype at = joined.indexOf(key, from);
        if (at < 0)
            return count;
        const qsizetype end = at + key.size();
        qsizetype offset = 0;
        bool placed = false;
        std::vector<size_t> gone;
        for (size_t i = 0; i < pieces.size(); ++i) {
            TextPiece& p = pieces[i];
            const qsizetype len = p.text.size();
            // This is the overlap of the match [at, end) with this piece's span. For pieces
            // "ab[na" and "me]x" and the key "[name]", at = 2 and end = 8: the first piece is cut
            // at 2..5 and the second at 0..3.
            const qsizetype s = std::max(at, offset), e = std::min(end, offset + len);
            if (s < e) {
                const qsizetype ls = s - offset, le = e - offset;
                QString rest = p.text.left(ls) + p.text.mid(le);
                // The value goes into the first Text piece the match touches, so it takes that
                // run's formatting; the matched parts of other pieces are only cut out.
                if (!placed && p.kind == TextPiece::Kind::Text) {
                    rest = p.text.left(ls) + value + p.text.mid(le);
                    placed = true;
                }
                p.text = rest;
                // A Blanks or Single piece left empty is removed; an emptied Text piece stays and
                // is written empty.
                if (p.text.isEmpty() && p.kind != TextPiece::Kind::Text) {
                    drop(p);
                    gone.push_back(i);
                } else {
                    write(p);
                }
            }
            offset += len;
        }
        // Erasing from the back keeps the earlier indexes valid.
        for (auto it = gone.rbegin(); it != gone.rend(); ++it)
            pieces.erase(pieces.begin() + qsizetype(*it));
        ++count;
        // When the match covered only non-text pieces, no value was inserted, so the search
        // resumes at the match's old start.
        from = at + (placed ? value.size() : 0);
    }
}

} // namespace detail

} // namespace vexa::documents
