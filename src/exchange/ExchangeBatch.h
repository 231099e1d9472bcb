#pragma once
// The exchange jobs of vexa-batch, for nightly automation:
//
//   export DB --lpu CODE --period CODE --year Y [--tables N,M,...] [--svod] --out FILE
//   import DB FILE [--reference] [--keep yes|no]
//   mass-import DB FOLDER
//   export-reference DB --out FILE
//   export-structure DB --tables N,M,... --out FILE
//
// They follow the rules of the windows and write the same journals
// (Export.log, Import.log in the program folder). Period codes are those of
// the period table ("I", "Iп", "год", "01"...). When the database has the
// password system on, every command takes --user NAME and reads the
// password from VEXA_USER_PASSWORD; the user's rights apply.

#include "common/BatchCommand.h"

namespace vexa::exchange {

void addExchangeCommands(vexa::batch::Registry& registry);

} // namespace vexa::exchange
