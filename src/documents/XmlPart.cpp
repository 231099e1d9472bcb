/*
 * Parses and serializes the XML parts of a document package with pugixml, and gives small helpers
 * that read and set attributes, find or create children and write numbers. parseXml keeps the
 * declaration node. That lets serializeXml tell a part read from a file, whose declaration it
 * writes back, from a new part, which gets the standard UTF-8 declaration.
 */
#include "documents/XmlPart.h"

#include "documents/DocumentError.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace vexa::documents {

void parseXml(pugi::xml_document& doc, const QByteArray& bytes, const QString& what)
{
    // parse_ws_pcdata keeps whitespace-only text nodes, and parse_declaration keeps the
    // declaration as the first child that serializeXml checks.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration;
    const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), size_t(bytes.size()), options, pugi::encoding_utf8);
    // r.offset is the byte offset in `bytes` where parsing stopped.
    if (!r)
        throw DocumentError(QStringLiteral("Повреждена часть документа %1: %2 (позиция %3).")
                                .arg(what, QString::fromUtf8(r.description()))
                                .arg(r.offset));
}

namespace {
// Collects the text in blocks and joins them once: appending to one growing
// buffer copies a big part over and over.
struct ByteWriter : pugi::xml_writer {
    std::vector<QByteArray> blocks;
    qsizetype total = 0;
    void write(const void* data, size_t size) override
    {
        // A write that does not fit in the last block's spare capacity opens a new block of at
        // least 1 MiB, so a 3 MiB write gets a block of its own sized to it.
        if (blocks.empty() || blocks.back().size() + qsizetype(size) > blocks.back().capacity()) {
            blocks.emplace_back();
            blocks.back().reserve(std::max<qsizetype>(qsizetype(size), 1 << 20));
        }
        blocks.back().append(static_cast<const char*>(data), qsizetype(size));
        total += qsizetype(size);
    }
    QByteArray joined(QByteArray head) const
    {
        head.reserve(head.size() + total);
        for (const QByteArray& b : blocks)
            head.append(b);
        return head;
    }
};
} // namespace

QByteArray serializeXml(const pugi::xml_document& doc)
{
    ByteWriter w;
    // format_no_declaration stops pugixml from adding a declaration, but a declaration node kept
    // by parseXml is still written as the first node.
    doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // A part read from a file keeps its own declaration; a new one gets the usual one.
    if (doc.first_child().type() != pugi::node_declaration)
        return w.joined("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    return w.joined({});
}

int intAttr(const pugi::xml_node& node, const char* name, int fallback)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return fallback;
    const char* s = a.value();
    int v = 0;
    const char* end = s + std::char_traits<char>::length(s);
    // from_chars reads a leading number, so "12px" gives 12, while "", "px" or a value beyond int
    // give the fallback.
    auto [p, ec] = std::from_chars(s, end, v);
    return ec == std::errc() ? v : fallback;
}

void setIntAttr(pugi::xml_node node, const char* name, int value, int removeWhen)
{
    // With the default removeWhen of -1, setting -1 drops the attribute instead of writing it.
    if (value == removeWhen) {
        node.remove_attribute(name);
        return;
    }
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(value);
}

void setAttr(pugi::xml_node node, const char* name, const char* value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(value);
}

pugi::xml_node childOrCreate(pugi::xml_node parent, const char* name, bool first)
{
    pugi::xml_node c = parent.child(name);
    if (c)
        return c;
    return first ? parent.prepend_child(name) : parent.append_child(name);
}

void clearChildren(pugi::xml_node node)
{
    while (pugi::xml_node c = node.first_child())
        node.remove_child(c);
}

std::string numberText(double value)
{
    if (!std::isfinite(value))
        return "0";
    // This also turns -0.0 into "0", since -0.0 compares equal to 0.
    if (value == 0)
        return "0";
    char buf[64];
    // Without a format argument, to_chars writes the shortest text that reads back to the same
    // double, so 12.5 gives "12.5" and 7.0 gives "7".
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, p);
    // to_chars may choose exponent form for large or tiny magnitudes; office
    // readers accept it, so it stays.
    return s;
}

} // namespace vexa::documents
