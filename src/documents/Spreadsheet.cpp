/*
 * Holds what every Spreadsheet shares and the two factories that choose an implementation. text()
 * formats whatever the subclass's cell() returns. deleteRow() and selectSheet() give the behaviour
 * of a new one-sheet document, and template-backed classes override them. openSpreadsheet()
 * chooses by file extension, and newSpreadsheet() chooses by SheetFormat.
 */
#include "documents/Spreadsheet.h"

#include "documents/DocumentError.h"
#include "documents/OdsSpreadsheet.h"
#include "documents/PlainXlsx.h"
#include "documents/XlsxSpreadsheet.h"
#include "documents/XmlPart.h"

#include <QFileInfo>

namespace vexa::documents {

QString Spreadsheet::text(int row, int col) const
{
    const CellValue v = cell(row, col);
    switch (v.kind) {
    case CellValue::Kind::Empty: return {};
    // numberText formats without locale, so 12.5 reads "12.5" and never "12,5".
    case CellValue::Kind::Number: return QString::fromStdString(numberText(v.number));
    case CellValue::Kind::Text: return v.text;
    case CellValue::Kind::Date: return v.date.toString(QStringLiteral("dd.MM.yyyy"));
    }
    return {};
}

void Spreadsheet::deleteRow(int)
{
    throw DocumentError(QStringLiteral("В новом документе строки листа не удаляются."));
}

void Spreadsheet::selectSheet(int index)
{
    // A new document has exactly one sheet, so only index 0 passes; the message counts from 1.
    if (index != 0)
        throw DocumentError(QStringLiteral("В документе нет листа номер %1.").arg(index + 1));
}

std::unique_ptr<Spreadsheet> openSpreadsheet(const QString& path)
{
    // The extension is compared in lower case, so "Report.XLSX" opens as .xlsx.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("xlsx"))
        return XlsxSpreadsheet::open(path);
    if (ext == QLatin1String("ods"))
        return OdsSpreadsheet::open(path);
    throw DocumentError(QStringLiteral("Неизвестный формат электронной таблицы: %1").arg(path));
}

std::unique_ptr<Spreadsheet> newSpreadsheet(SheetFormat format)
{
    if (format == SheetFormat::Xlsx)
        return std::make_unique<PlainXlsx>();
    // Every format other than Xlsx gets a blank .ods.
    return OdsSpreadsheet::blank();
}

} // namespace vexa::documents
