#pragma once
// The array jobs of vexa-batch:
//
//   array row|column DB --table N --lpu CODE --period NAME|CODE --year Y
//                       --row R | --column C [--group]
//                       [--format xlsx|ods|docx|odt|html --out FILE]
//   array analytic DB ... --period P --row R --column C [--rf] [--chart FILE.svg]
//   array time DB --table N --lpu CODE --year Y [--row R] [--chart FILE.svg]
//   array territory-time DB --table N --lpu CODE --year Y [--row R] --column C
//                           [--mean] [--chart FILE.svg]
//
// Every kind takes [--format ... --out FILE]. The grid is printed as
// tab-separated text: a title line, then the rows; with --out it is written
// as a document instead (the format from --format or the file's extension).
// --period takes a chooser entry ("Весь год") or a selection code ("год").
// The row array's question on detail by district is answered Yes; the
// column array takes every row of the table, the row array and the row time
// array every column. The analytic table compares with the region's value
// (--rf: the federation's); its questions on a missing indicator are answered
// Yes, so it is built for the region. --row defaults to 001 for the time
// arrays. --chart writes the chart of the grid as an SVG picture.
// The rows the build wrote are deleted before the command ends.

#include "common/BatchCommand.h"

namespace vexa::arrays {

void addArrayCommands(vexa::batch::Registry& registry);

} // namespace vexa::arrays
