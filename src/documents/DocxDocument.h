#pragma once
// A .docx template copy: placeholders in the body, headers and footers, and
// the table of the start marker filled row by row.

#include "documents/TextDocument.h"
#include "documents/ZipPackage.h"

#include <pugixml.hpp>

namespace vexa::documents {

class DocxDocument final : public TextDocument {
public:
    static std::unique_ptr<DocxDocument> open(const QString& path);

    int replacePlaceholders(const Placeholders& values) override;
    bool findStart(const QString& marker) override;
    int startColumn() const override { return startCol_; }
    void deleteColumn(int col) override;
    void addRow(const QStringList& cells) override;
    void finishRows() override;
    void save(const QString& path) override;
    QString text() const override;
    std::vector<std::vector<QString>> table(int index) const override;
    bool isBold(int table, int row, int col) const override;

private:
    DocxDocument() = default;
    struct Part {
        QString name;
        std::unique_ptr<pugi::xml_document> doc;
    };
    ZipPackage pkg_;
    std::vector<Part> parts_; // document.xml first, then headers and footers
    QString marker_;
    pugi::xml_node startRow_, startTable_;
    int startCol_ = 0;
};

} // namespace vexa::documents
