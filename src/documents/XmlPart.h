#pragma once
// One XML part of a document package, parsed with pugixml, and the small
// helpers the fillers share. pugixml ignores namespaces: elements are
// matched by their prefixed names ("w:t", "table:table-cell"), as the
// formats' own writers spell them.

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>
#include <string>

namespace vexa::documents {

// Parses a part, whitespace-only text kept (it matters inside w:t and
// text:p). Throws DocumentError naming `what` when the XML is broken.
void parseXml(pugi::xml_document& doc, const QByteArray& bytes, const QString& what);
// Serializes without indentation, UTF-8, with the part's own XML
// declaration or, for a new part, the usual one.
QByteArray serializeXml(const pugi::xml_document& doc);

inline std::string utf8(const QString& s)
{
    return s.toStdString();
}
inline QString qstr(const char* s)
{
    return QString::fromUtf8(s);
}

// The integer value of an attribute, or `fallback` when absent or not a number.
int intAttr(const pugi::xml_node& node, const char* name, int fallback);
// Sets an integer attribute, creating it when needed; removes it when value
// equals `removeWhen`.
void setIntAttr(pugi::xml_node node, const char* name, int value, int removeWhen = -1);
// Sets a text attribute, creating it when needed.
void setAttr(pugi::xml_node node, const char* name, const char* value);

// The first element child with this name; creates it (as the first child
// when `first`) when absent.
pugi::xml_node childOrCreate(pugi::xml_node parent, const char* name, bool first = false);
// Removes every child node.
void clearChildren(pugi::xml_node node);

// Number text without locale and without superfluous digits: "12.5", "7", "-0.25".
std::string numberText(double value);

} // namespace vexa::documents
