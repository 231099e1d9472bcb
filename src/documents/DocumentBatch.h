#pragma once
// vexa-batch document DB --table N --lpu CODE --period CODE --year Y
//                      --format xlsx|ods|docx|odt|html [--svod] --out FILE
// Writes one report table to a document without a window: the table's
// template from the program folder when there is one, else the plain copy.

#include "common/BatchCommand.h"

namespace vexa::documents {

void addDocumentCommands(vexa::batch::Registry& registry);

} // namespace vexa::documents
