#pragma once
// Small documents that show what the fillers must keep: a sheet with merged
// headings, formulas and a print area; a text document with placeholders
// split over runs, a merged heading and the start marker.

#include <QString>

namespace vexa::documents::test {

// A1:E1 merged "Заголовок"; A2 "Профиль", B2 "стр", C2:D2 merged "Коечный
// фонд", E2 "Умерло"; A5..C5 = 1, 2, 3; D5 = $C$5*2; E5 = SUM(C5:D5)+B5;
// B6:C6 merged "якорь"; columns A..E 10, 4, 12, 13, 14 characters wide; A1
// bold; print area A1:E20. Sheet "Лист1"; a second sheet "Лист2" with A1:A3
// merged "вертикаль", B1 "второй лист", B4 = 7.
void writeFormXlsx(const QString& path);
void writeFormOds(const QString& path);

// "Территория: [лп" + "у]" (bold), "Период: [отчетный " "пер" "иод] и снова
// [лпу]", a table of three columns: heading "Профиль" | "Коечный фонд"
// (spanning two), and the row "[начало]" | "" | ""; "[состав свода]";
// "[отчетный период]" in the page header.
void writeFormDocx(const QString& path);
void writeFormOdt(const QString& path);

QString templatesDir();

} // namespace vexa::documents::test
