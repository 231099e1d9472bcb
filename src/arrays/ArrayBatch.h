#pragma once
// The array jobs of vexa-batch:
//
//   array row|column DB --table N --lpu CODE --period NAME|CODE --year Y
//                       --row R | --column C [--group]
//                       [--format xlsx|ods|docx|odt|html --out FILE]
//
// The grid is printed as tab-separated text: a title line, then the rows;
// with --out it is written as a document instead (the format from --format
// or the file's extension).
// --period takes a chooser entry ("Весь год") or a selection code ("год").
// The row array's question on detail by district is answered Yes; the
// column array takes every row of the table, the row array every column.
// The rows the build wrote are deleted before the command ends.

#include "common/BatchCommand.h"

namespace vexa::arrays {

void addArrayCommands(vexa::batch::Registry& registry);

} // namespace vexa::arrays
