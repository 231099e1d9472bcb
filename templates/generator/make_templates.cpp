// Writes the shipped templates of the demo tables: Xlts/<n>.xlsx and
// Dots/<n>.docx (and <n>_svod.* for the sum export) in the form of printed
// statistical forms: a title block, column headings with merged cells, a
// row of column numbers, then the place of the data. templates/generate.sh
// runs it and turns the files into .ods and .odt with LibreOffice.
//
// It also writes the demo report forms Xlss/1.xlsx and Xlss/4.xlsx, whose
// cells to fill hold directives "[**]territory|table|row|column" on the
// demo tables of the quarterly theme, and the workbook of the forms for
// verification Xlts/check_f.xlsx (two worksheets, headings in row 1).
//
// Spreadsheet layout the export relies on: A3 and A4 take the territory and
// the period, the data block starts at row 10, column A; the headings fill
// rows 6 to 8 and the column numbers row 9. The text template holds
// "[лпу]", "[отчетный период]", "[состав свода]" and a table whose last row
// has "[начало]" in its first cell.

#include "documents/PlainText.h"
#include "documents/XmlPart.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <pugixml.hpp>
#include <xlsxwriter.h>

using namespace vexa::documents;

namespace {

// One heading cell or merged range of a form, in heading-local coordinates. writeXlsx turns row k
// into sheet row 4+k (0-based, so 1..3 become rows 6..8) and column k into k-1. writeDocx reads
// the same numbers as the three header table rows and as 1-based grid columns.
struct Head {
    int row1, col1, row2, col2; // 1..3 within the heading rows, columns from 1
    const char* text;
};

// The number of entries in widths sets the column count for both writers. The heads must tile that
// many columns over heading rows 1..3, and numberCols uses the same 1-based numbering.
struct Form {
    QString file;           // "2", "1_svod"
    const char* title;      // the table's title
    const char* form;       // "Форма № 016 (квартальная), таблица 2000"
    std::vector<int> widths; // characters
    std::vector<Head> heads;
    // Only writeDocx reads placeholders and territory. The spreadsheet always leaves rows 3 and 4
    // empty for the territory and the period.
    bool placeholders = true; // territory, period and composition lines
    bool territory = true;    // a list has no territory line
    std::vector<int> numberCols; // columns with figures (right-aligned)
};

// Five forms, each written by main as both a spreadsheet and a text template. Each form's head
// ranges cover every column in every heading row: a range either spans rows 1..3 or is stacked
// over sub-ranges below it.
std::vector<Form> forms()
{
    std::vector<Form> f;
    f.push_back({QStringLiteral("2"), "Коечный фонд и движение больных круглосуточного стационара",
                 "Форма № 016 (квартальная), таблица 2000",
                 {34, 6, 12, 12, 12, 12, 10, 13, 14},
                 {{1, 1, 3, 1, "Профиль коек"},
                  {1, 2, 3, 2, "№ строки"},
                  {1, 3, 1, 4, "Коечный фонд"},
                  {2, 3, 3, 3, "на конец отчетного периода"},
                  {2, 4, 3, 4, "среднее число коек"},
                  {1, 5, 1, 9, "Движение больных"},
                  {2, 5, 3, 5, "поступило"},
                  {2, 6, 2, 7, "выбыло"},
                  {3, 6, 3, 6, "выписано"},
                  {3, 7, 3, 7, "умерло"},
                  {2, 8, 3, 8, "проведено койко-дней"},
                  {2, 9, 3, 9, "выбыло всего (выписано и умерло)"}},
                 true, true, {3, 4, 5, 6, 7, 8, 9}});
    // Heads here mix full-height cells (1,3 to 3,3) with group cells in row 1 whose children span
    // rows 2..3. So in the text table each group cell is one gridSpan cell, and each child carries
    // a vMerge restart.
    f.push_back({QStringLiteral("12"), "Сведения о руководителе и лицензии медицинской организации",
                 "Форма № 020 (полугодовая), таблица 2000",
                 {30, 16, 14, 14, 16, 12},
                 {{1, 1, 1, 2, "Руководитель"},
                  {2, 1, 3, 1, "главный врач (фамилия, имя, отчество)"},
                  {2, 2, 3, 2, "телефон приемной"},
                  {1, 3, 3, 3, "Дата выдачи лицензии"},
                  {1, 4, 3, 4, "Электронная запись на прием"},
                  {1, 5, 1, 6, "Число"},
                  {2, 5, 3, 5, "структурных подразделений"},
                  {2, 6, 3, 6, "зданий"}},
                 true, true, {5, 6}});
    f.push_back({QStringLiteral("1"), "Посещения врачей, включая профилактические (нарастающим итогом)",
                 "Форма № 017 (квартальная), таблица 1000",
                 {16, 16, 16, 14, 16},
                 {{1, 1, 3, 1, "Число посещений, всего"},
                  {1, 2, 1, 3, "в том числе"},
                  {2, 2, 3, 2, "по поводу заболеваний"},
                  {2, 3, 3, 3, "с профилактической целью"},
                  {1, 4, 1, 5, "Из общего числа"},
                  {2, 4, 3, 4, "на дому"},
                  {2, 5, 3, 5, "детьми 0-17 лет"}},
                 true, true, {1, 2, 3, 4, 5}});
    // The sum-export variant: with placeholders and territory both false, writeDocx writes a fixed
    // composition line instead of the territory, period and "[состав свода]" paragraphs.
    f.push_back({QStringLiteral("1_svod"), "Посещения врачей, включая профилактические (нарастающим итогом)",
                 "Форма № 017 (квартальная), таблица 1000. Свод по учреждениям и территориям",
                 {12, 7, 34, 14, 14, 14, 12, 14},
                 {{1, 1, 3, 1, "Период"},
                  {1, 2, 3, 2, "Год"},
                  {1, 3, 3, 3, "Учреждение (территория)"},
                  {1, 4, 3, 4, "Число посещений, всего"},
                  {1, 5, 1, 6, "в том числе"},
                  {2, 5, 3, 5, "по поводу заболеваний"},
                  {2, 6, 3, 6, "с профилактической целью"},
                  {1, 7, 1, 8, "Из общего числа"},
                  {2, 7, 3, 7, "на дому"},
                  {2, 8, 3, 8, "детьми 0-17 лет"}},
                 false, false, {4, 5, 6, 7, 8}});
    // Territory is false but placeholders is true, so the text template gets a period line and
    // "[состав свода]" but no territory line. Its first column is the institution instead.
    f.push_back({QStringLiteral("10"), "Список медицинских работников (персонифицированный учет)",
                 "Форма № 020 (полугодовая), таблица 1000",
                 {22, 26, 22, 13, 11, 19, 13, 13, 9, 10},
                 {{1, 1, 3, 1, "Учреждение"},
                  {1, 2, 3, 2, "Фамилия, имя, отчество"},
                  {1, 3, 1, 6, "Должность и квалификация"},
                  {2, 3, 3, 3, "должность"},
                  {2, 4, 3, 4, "вид персонала"},
                  {2, 5, 3, 5, "категория"},
                  {2, 6, 3, 6, "специальность по сертификату"},
                  {1, 7, 1, 8, "Дата"},
                  {2, 7, 3, 7, "рождения"},
                  {2, 8, 3, 8, "приема на работу"},
                  {1, 9, 3, 9, "Занимаемая ставка"},
                  {1, 10, 3, 10, "Основной работник (1 - да, 0 - нет)"}},
                 true, false, {9, 10}});
    return f;
}

// Linear search, enough for lists of at most ten entries; col is 1-based, like numberCols.
bool isNumberCol(const Form& f, int col)
{
    return std::find(f.numberCols.begin(), f.numberCols.end(), col) != f.numberCols.end();
}

// --- spreadsheet -------------------------------------------------------

void writeXlsx(const Form& f, const QString& path)
{
    // libxlsxwriter takes a narrow path, so the Qt path is passed as UTF-8 and the byte array
    // lives until workbook_close.
    const QByteArray name = path.toUtf8();
    lxw_workbook* wb = workbook_new(name.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Лист1");
    const int cols = int(f.widths.size());
    lxw_format* title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_font_size(title, 12);
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(title);
    lxw_format* sub = workbook_add_format(wb);
    format_set_align(sub, LXW_ALIGN_CENTER);
    format_set_italic(sub);
    lxw_format* line = workbook_add_format(wb);
    format_set_font_size(line, 11);
    lxw_format* head = workbook_add_format(wb);
    format_set_border(head, LXW_BORDER_THIN);
    format_set_align(head, LXW_ALIGN_CENTER);
    format_set_align(head, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(head);
    format_set_font_size(head, 9);
    format_set_bg_color(head, 0xF2F2F2);
    lxw_format* num = workbook_add_format(wb);
    format_set_border(num, LXW_BORDER_THIN);
    format_set_align(num, LXW_ALIGN_CENTER);
    format_set_font_size(num, 8);
    format_set_italic(num);
    lxw_format* right = workbook_add_format(wb);
    format_set_align(right, LXW_ALIGN_RIGHT);
    format_set_font_size(right, 8);

    // Widths are given in characters, and libxlsxwriter's column width uses the same unit.
    for (int c = 0; c < cols; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), f.widths[size_t(c)], nullptr);
    // Row 1 holds the title merged across every column. Wrapping plus the 32-point height leaves
    // room for a second line of a long title.
    worksheet_set_row(ws, 0, 32, nullptr);
    worksheet_merge_range(ws, 0, 0, 0, lxw_col_t(cols - 1), f.title, title);
    worksheet_merge_range(ws, 1, 0, 1, lxw_col_t(cols - 1), f.form, sub);
    // The unit line sits in the last column of row 5, just above the headings, right-aligned so it
    // ends at the table's right edge.
    worksheet_write_string(ws, 4, lxw_col_t(cols - 1), "Коды по ОКЕИ: единица — 642", right);
    for (int r = 5; r <= 7; ++r)
        worksheet_set_row(ws, lxw_row_t(r), 30, nullptr);
    for (const Head& h : f.heads) {
        // Sheet row = 4 + heading row, so heading rows 1..3 become 0-based rows 5..7 (rows 6..8),
        // as the layout above requires. Example: "Коечный фонд" {1,3,1,4} merges rows 5..5,
        // columns 2..3 (C6:D6).
        const lxw_row_t r1 = lxw_row_t(4 + h.row1), r2 = lxw_row_t(4 + h.row2);
        const lxw_col_t c1 = lxw_col_t(h.col1 - 1), c2 = lxw_col_t(h.col2 - 1);
        // A one-cell range is written as a plain cell, not a merge. Only multi-cell ranges go to
        // worksheet_merge_range.
        if (r1 == r2 && c1 == c2)
            worksheet_write_string(ws, r1, c1, h.text, head);
        else
            worksheet_merge_range(ws, r1, c1, r2, c2, h.text, head);
    }
    // Row 9 (0-based 8) numbers the columns 1..cols. The data block then starts on the next row,
    // A10.
    for (int c = 0; c < cols; ++c)
        worksheet_write_number(ws, 8, lxw_col_t(c), c + 1, num);
    // The print area stops at 0-based row 60, so rows filled beyond it are not printed unless the
    // export changes the area.
    worksheet_print_area(ws, 0, 0, 60, lxw_col_t(cols - 1));
    worksheet_set_landscape(ws);
    worksheet_set_paper(ws, 9);
    // One page wide and any number of pages tall (0), so wide forms shrink to fit the width and
    // long data flows onto more pages.
    worksheet_fit_to_pages(ws, 1, 0);
    // Rows 6 to 9 (0-based 5..8) repeat on each printed page: the three heading rows and the
    // column-number row.
    worksheet_repeat_rows(ws, 5, 8);
    worksheet_set_margins(ws, 0.4, 0.4, 0.5, 0.5);
    // A failed write is only reported on stderr. main does not learn of it and still returns 0.
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::fprintf(stderr, "cannot write %s\n", name.constData());
}

// --- text document -----------------------------------------------------

const char* const W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Appends one text run to paragraph p. size is in half-points as w:sz takes it (16 = 8 pt), and 0
// means the run inherits the size. Only bold or a size produce a w:rPr.
pugi::xml_node run(pugi::xml_node p, const char* text, bool bold = false, int size = 0)
{
    pugi::xml_node r = p.append_child("w:r");
    if (bold || size) {
        pugi::xml_node rpr = r.append_child("w:rPr");
        if (bold)
            rpr.append_child("w:b");
        if (size)
            rpr.append_child("w:sz").append_attribute("w:val").set_value(size);
    }
    pugi::xml_node t = r.append_child("w:t");
    // preserve keeps leading and trailing blanks such as in "Территория: " and "[отчетный ", which
    // XML readers would otherwise drop.
    t.append_attribute("xml:space").set_value("preserve");
    t.text().set(text);
    return r;
}

// Every body paragraph gets 60 twips of space after it. align is a w:jc value ("right", "center")
// or null for the default.
pugi::xml_node para(pugi::xml_node body, const char* align = nullptr)
{
    pugi::xml_node p = body.append_child("w:p");
    pugi::xml_node ppr = p.append_child("w:pPr");
    ppr.append_child("w:spacing").append_attribute("w:after").set_value(60);
    if (align)
        ppr.append_child("w:jc").append_attribute("w:val").set_value(align);
    return p;
}

// One table cell. width is in twips (dxa), span sets gridSpan, and text is written as a single
// run. vmerge is null for no vertical merge, "restart" to open one, and "" for a continuation
// cell, i.e. a bare w:vMerge with no value.
void cell(pugi::xml_node tr, int width, int span, const char* vmerge, const char* text, bool bold, int size,
          const char* align)
{
    pugi::xml_node tc = tr.append_child("w:tc");
    pugi::xml_node pr = tc.append_child("w:tcPr");
    pugi::xml_node w = pr.append_child("w:tcW");
    w.append_attribute("w:w").set_value(width);
    w.append_attribute("w:type").set_value("dxa");
    if (span > 1)
        pr.append_child("w:gridSpan").append_attribute("w:val").set_value(span);
    // An empty vmerge string is tested by its first character, so the continuation element gets no
    // w:val attribute.
    if (vmerge) {
        pugi::xml_node v = pr.append_child("w:vMerge");
        if (*vmerge)
            v.append_attribute("w:val").set_value(vmerge);
    }
    pr.append_child("w:vAlign").append_attribute("w:val").set_value("center");
    pugi::xml_node p = tc.append_child("w:p");
    pugi::xml_node ppr = p.append_child("w:pPr");
    ppr.append_child("w:spacing").append_attribute("w:after").set_value(0);
    if (align)
        ppr.append_child("w:jc").append_attribute("w:val").set_value(align);
    // The size is also put on the paragraph mark, so an empty cell with no run keeps the same line
    // height as its filled neighbours.
    if (size) {
        ppr.append_child("w:rPr").append_child("w:sz").append_attribute("w:val").set_value(size);
    }
    // A cell still gets its paragraph when the text is null or empty, which WordprocessingML
    // requires of every cell; only the run is left out.
    if (text && *text)
        run(p, text, bold, size);
}

// Builds the WordprocessingML body by hand with pugixml: header lines, placeholder paragraphs, the
// table with its header rows and one data row, the signature lines, then the section with page
// size and margins.
void writeDocx(const Form& f, const QString& path)
{
    const int cols = int(f.widths.size());
    // 15100 fits inside the page set below: 16838 wide less two margins of 850 is 15138 twips.
    const int total = 15100; // A4 landscape less margins, twips
    int sum = 0;
    for (int w : f.widths)
        sum += w;
    // Character widths are scaled in proportion to total, with integer division. For form "2" the
    // widths sum to 125, so column 1 gets 34*15100/125 = 4107 twips. The rounded widths can add up
    // to a few twips under total.
    std::vector<int> tw;
    for (int w : f.widths)
        tw.push_back(w * total / sum);

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("w:document");
    root.append_attribute("xmlns:w").set_value(W);
    pugi::xml_node body = root.append_child("w:body");
    run(para(body, "right"), f.form, false, 16);
    run(para(body, "center"), f.title, true, 24);
    if (f.placeholders) {
        if (f.territory) {
            // The placeholder split over runs, as editors leave it after a retouch.
            pugi::xml_node p = para(body);
            // The territory placeholder is split across runs, and so is the period placeholder
            // below ("[отчетный ", "период", "]"). Whatever fills the template must join runs
            // before it matches.
            run(p, "Территория: ");
            run(p, "[лп", true);
            run(p, "у]", true);
        }
        pugi::xml_node p = para(body);
        run(p, "Отчетный период: ");
        run(p, "[отчетный ");
        run(p, "период", true);
        run(p, "]");
    } else {
        run(para(body), "Свод по учреждениям и территориям");
    }
    // A fixed-layout table with single thin borders on every side and between all cells. Its grid
    // columns take the scaled widths in tw.
    pugi::xml_node tbl = body.append_child("w:tbl");
    pugi::xml_node tblPr = tbl.append_child("w:tblPr");
    pugi::xml_node tblW = tblPr.append_child("w:tblW");
    tblW.append_attribute("w:w").set_value(total);
    tblW.append_attribute("w:type").set_value("dxa");
    pugi::xml_node borders = tblPr.append_child("w:tblBorders");
    for (const char* side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
        pugi::xml_node b = borders.append_child(side);
        b.append_attribute("w:val").set_value("single");
        b.append_attribute("w:sz").set_value(4);
        b.append_attribute("w:space").set_value(0);
        b.append_attribute("w:color").set_value("000000");
    }
    tblPr.append_child("w:tblLayout").append_attribute("w:type").set_value("fixed");
    pugi::xml_node grid = tbl.append_child("w:tblGrid");
    for (int w : tw)
        grid.append_child("w:gridCol").append_attribute("w:w").set_value(w);
    // Heading rows: a merged range is one cell spanning its columns in its
    // first row, continued downwards by vMerge cells.
    for (int hr = 1; hr <= 3; ++hr) {
        pugi::xml_node tr = tbl.append_child("w:tr");
        tr.append_child("w:trPr").append_child("w:tblHeader");
        // c moves by whole ranges. Each cell is either the head starting at column c and covering
        // this heading row, or a step over a column that no such head starts in.
        for (int c = 1; c <= cols;) {
            const Head* h = nullptr;
            // When several heads match, the last one listed wins. In these forms at most one
            // matches each column and row.
            for (const Head& x : f.heads)
                if (x.col1 == c && x.row1 <= hr && hr <= x.row2)
                    h = &x;
            if (!h) { // covered by a range starting further left: cannot happen in these forms
                ++c;
                continue;
            }
            // The cell's width is the sum of the grid widths it spans, so merged cells line up
            // with the grid.
            int width = 0;
            for (int k = h->col1; k <= h->col2; ++k)
                width += tw[size_t(k - 1)];
            // Example, form "2", heading row 3: column 1 ("Профиль коек", rows 1..3) gives a
            // continuation cell with no text. Column 6 ("выписано", 3..3) gives a plain cell. In
            // row 2, "выбыло" {2,6,2,7} gives one cell of span 2 with no vMerge.
            const char* vm = h->row1 == h->row2 ? nullptr : (hr == h->row1 ? "restart" : "");
            cell(tr, width, h->col2 - h->col1 + 1, vm, hr == h->row1 ? h->text : "", true, 16, "center");
            // Skip to the column after the range, so that spanned columns are not emitted again.
            c = h->col2 + 1;
        }
    }
    // The column-number row is a header row too, so it repeats with the headings when the table
    // runs onto another page.
    pugi::xml_node numbers = tbl.append_child("w:tr");
    numbers.append_child("w:trPr").append_child("w:tblHeader");
    for (int c = 1; c <= cols; ++c)
        cell(numbers, tw[size_t(c - 1)], 1, nullptr, QByteArray::number(c).constData(), false, 14, "center");
    // The single data row is the table's last row and carries "[начало]" in its first cell.
    // Columns listed in numberCols are right-aligned, and the rest keep the default alignment.
    pugi::xml_node data = tbl.append_child("w:tr");
    for (int c = 1; c <= cols; ++c)
        cell(data, tw[size_t(c - 1)], 1, nullptr, c == 1 ? "[начало]" : "", false, 18,
             isNumberCol(f, c) ? "right" : nullptr);
    // "[состав свода]" is written only with placeholders, so the sum variant "1_svod" has no such
    // paragraph.
    if (f.placeholders)
        run(para(body), "[состав свода]", false, 18);
    para(body);
    run(para(body), "Руководитель организации  ____________________  ____________________", false, 20);
    run(para(body), "Исполнитель  ____________________  телефон ______________", false, 20);

    // The section sets landscape: the width 16838 is greater than the height 11906, in twips. All
    // four margins are 850, and the header, footer and gutter distances are zero.
    pugi::xml_node sect = body.append_child("w:sectPr");
    pugi::xml_node pgSz = sect.append_child("w:pgSz");
    pgSz.append_attribute("w:w").set_value(16838);
    pgSz.append_attribute("w:h").set_value(11906);
    pgSz.append_attribute("w:orient").set_value("landscape");
    pugi::xml_node pgMar = sect.append_child("w:pgMar");
    for (const char* side : {"w:top", "w:right", "w:bottom", "w:left"})
        pgMar.append_attribute(side).set_value(850);
    for (const char* side : {"w:header", "w:footer", "w:gutter"})
        pgMar.append_attribute(side).set_value(0);

    writeWordPackage(serializeXml(doc), path, QStringLiteral("Times New Roman"), 22);
}

// --- report forms ------------------------------------------------------

struct FormFormats {
    // Formats shared by the report forms. They must be created on the workbook they are used in,
    // so formFormats is called once per workbook.
    lxw_format *title, *head, *cell, *number;
};

FormFormats formFormats(lxw_workbook* wb)
{
    FormFormats f{};
    f.title = workbook_add_format(wb);
    format_set_bold(f.title);
    format_set_font_size(f.title, 12);
    f.head = workbook_add_format(wb);
    format_set_border(f.head, LXW_BORDER_THIN);
    format_set_align(f.head, LXW_ALIGN_CENTER);
    format_set_align(f.head, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(f.head);
    format_set_bg_color(f.head, 0xF2F2F2);
    f.cell = workbook_add_format(wb);
    format_set_border(f.cell, LXW_BORDER_THIN);
    f.number = workbook_add_format(wb);
    format_set_border(f.number, LXW_BORDER_THIN);
    // Figures get a space as the thousands separator. The directive cells that use this format
    // hold text, so the format only takes effect once a number replaces them.
    format_set_num_format(f.number, "# ##0");
    return f;
}

// Visits and beds of the institutions of the regional centre, from the
// entered data (source "исходной").
void writeReportForm1(const QString& path)
{
    const QByteArray name = path.toUtf8();
    lxw_workbook* wb = workbook_new(name.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Форма");
    const FormFormats f = formFormats(wb);
    const double widths[] = {40, 14, 14, 14, 14};
    for (int c = 0; c < 5; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    worksheet_write_string(ws, 0, 0, "Посещения и коечный фонд учреждений", f.title);
    worksheet_write_string(ws, 1, 0, "Отчетная форма по данным тем \"Деятельность медицинских организаций\"", nullptr);
    worksheet_write_string(ws, 2, 0, "Отчетный период:", nullptr);
    worksheet_set_row(ws, 4, 45, nullptr);
    const char* heads[] = {"Учреждение", "Посещений всего", "из них детьми", "Коек терапевтических",
                           "Коек прочих профилей"};
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(ws, 4, lxw_col_t(c), heads[c], f.head);
    // Four institutions, one per sheet row from 6 to 9 (0-based 5..8). The code in the first
    // element becomes the territory part of each directive.
    const char* lpus[][2] = {{"170101", "Областная клиническая больница"},
                             {"170102", "Городская больница № 1"},
                             {"170201", "Березовская ЦРБ"},
                             {"170301", "Озерская ЦРБ"}};
    for (int i = 0; i < 4; ++i) {
        const lxw_row_t r = lxw_row_t(5 + i);
        const QString lpu = QString::fromUtf8(lpus[i][0]);
        worksheet_write_string(ws, r, 0, lpus[i][1], f.cell);
        // Directive fields are territory|table|row|column. For the first institution the cells
        // read "[**]170101|1|001|1", "[**]170101|1|001|5", "[**]170101|2|002|1" and
        // "[**]170101|2|006|1". Here the row is zero-padded to three digits.
        const QString cells[] = {QStringLiteral("[**]%1|1|001|1"), QStringLiteral("[**]%1|1|001|5"),
                                 QStringLiteral("[**]%1|2|002|1"), QStringLiteral("[**]%1|2|006|1")};
        for (int c = 0; c < 4; ++c)
            worksheet_write_string(ws, r, lxw_col_t(c + 1), cells[c].arg(lpu).toUtf8().constData(), f.number);
    }
    worksheet_set_landscape(ws);
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::fprintf(stderr, "cannot write %s\n", name.constData());
}

// The form number 4: a list whose rows without data disappear. The beds of
// one small hospital by profile; its profiles without beds go.
void writeReportForm4(const QString& path)
{
    const QByteArray name = path.toUtf8();
    lxw_workbook* wb = workbook_new(name.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Форма");
    const FormFormats f = formFormats(wb);
    const double widths[] = {36, 14, 16, 16};
    for (int c = 0; c < 4; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    worksheet_write_string(ws, 0, 0, "Коечный фонд по профилям", f.title);
    worksheet_write_string(ws, 1, 0, "Сосновская участковая больница (профили без коек не показываются)", nullptr);
    worksheet_write_string(ws, 2, 0, "Отчетный период:", nullptr);
    // Row 6 holds the headings and row 7 the column numbers 1..4 in the heading format. The
    // directive rows follow from row 8.
    worksheet_set_row(ws, 5, 30, nullptr);
    const char* heads[] = {"Профиль коек", "Коек", "Поступило", "Проведено койко-дней"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(ws, 5, lxw_col_t(c), heads[c], f.head);
    for (int c = 0; c < 4; ++c)
        worksheet_write_number(ws, 6, lxw_col_t(c), c + 1, f.head);
    const char* profiles[] = {"терапевтические", "хирургические", "педиатрические", "акушерские и гинекологические",
                              "прочих профилей"};
    for (int i = 0; i < 5; ++i) {
        const lxw_row_t r = lxw_row_t(7 + i); // rows 8..12
        // The table rows are 2..6, written without padding. Example: i = 0 gives
        // "[**]170202|2|2|1" in B8, a row field unlike form 1's "001".
        const int row = i + 2;
        worksheet_write_string(ws, r, 0, profiles[i], f.cell);
        // Column B uses the plain cell format, while C and D take the grouped number format.
        worksheet_write_string(ws, r, 1, QStringLiteral("[**]170202|2|%1|1").arg(row).toUtf8().constData(), f.cell);
        worksheet_write_string(ws, r, 2, QStringLiteral("[**]170202|2|%1|3").arg(row).toUtf8().constData(), f.number);
        worksheet_write_string(ws, r, 3, QStringLiteral("[**]170202|2|%1|6").arg(row).toUtf8().constData(), f.number);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::fprintf(stderr, "cannot write %s\n", name.constData());
}

// The forms for verification: the last year on the first worksheet, the
// year before on the second; the data from B2 on.
void writeCheckForms(const QString& path)
{
    const QByteArray name = path.toUtf8();
    lxw_workbook* wb = workbook_new(name.constData());
    // The sheet order carries meaning: the last year is the first worksheet, the year before is
    // the second.
    const char* sheets[] = {"Прошлый год", "Позапрошлый год"};
    lxw_format* head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_align(head, LXW_ALIGN_CENTER);
    lxw_format* text = workbook_add_format(wb);
    format_set_num_format(text, "@");
    for (const char* sheet : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, sheet);
        const char* heads[] = {"Год", "Территория", "Форма", "Таблица", "Строка"};
        for (int c = 0; c < 5; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c + 1), heads[c], head);
        // The headings start in column B: Год..Строка fill B..F, and Гр.1..Гр.35 fill G..AO
        // (0-based 6..40).
        for (int c = 1; c <= 35; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c + 5), QStringLiteral("Гр.%1").arg(c).toUtf8().constData(), head);
        // Columns C..F (territory, form, table, row) are formatted as text with "@", so codes
        // typed there keep leading zeros. Year column B is not included.
        worksheet_set_column(ws, 2, 5, 10, text);
        // Row 1 with the headings stays in view while the data scrolls.
        worksheet_freeze_panes(ws, 1, 0);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::fprintf(stderr, "cannot write %s\n", name.constData());
}

} // namespace

int main(int argc, char** argv)
{
    // The application object is created before the argument check, so even the usage error runs
    // with Qt set up.
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_templates TEMPLATES_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("Xlts"));
    out.mkpath(QStringLiteral("Dots"));
    for (const Form& f : forms()) {
        writeXlsx(f, out.filePath(QStringLiteral("Xlts/") + f.file + QStringLiteral(".xlsx")));
        writeDocx(f, out.filePath(QStringLiteral("Dots/") + f.file + QStringLiteral(".docx")));
    }
    out.mkpath(QStringLiteral("Xlss"));
    writeReportForm1(out.filePath(QStringLiteral("Xlss/1.xlsx")));
    writeReportForm4(out.filePath(QStringLiteral("Xlss/4.xlsx")));
    // The check workbook goes into Xlts beside the table templates. Its name check_f cannot clash
    // with any form's file name.
    writeCheckForms(out.filePath(QStringLiteral("Xlts/check_f.xlsx")));
    return 0;
}
