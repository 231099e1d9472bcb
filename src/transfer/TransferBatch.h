#pragma once
// The copy, move and list jobs of vexa-batch:
//
//   copy|move DB --table N --lpu CODE --period CODE --year Y
//                --to-table N --to-lpu CODE --to-period CODE --to-year Y
//                [--columns N1,N3] [--replace yes|no] [--user NAME]
//   reporters DB --table N --period CODE --year Y
//   filled-tables DB --theme T --lpu CODE --period CODE --year Y
//   stray DB --table N [--delete] [--user NAME]
//
// They run the services of the windows. Existing target rows are replaced
// only with --replace yes (the window's question answered OK). With the
// password system on, --user NAME names the user and VEXA_USER_PASSWORD
// holds the password; the user's rights apply.

#include "common/BatchCommand.h"

namespace vexa::transfer {

void addTransferCommands(vexa::batch::Registry& registry);

} // namespace vexa::transfer
