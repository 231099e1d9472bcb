#pragma once
// vexa-batch control and autocalc.
//
//   vexa-batch control DB --table N --lpu CODE --period CODE --year Y [--svod] [--relative] [--all]
//     runs the control of table N (with --all: of every table of its form,
//     each condition once) and prints the lines of the control log, which
//     is written to error.txt in the program folder (windows-1251). Exits 0
//     whether or not violations were found.
//   vexa-batch autocalc DB --table N --lpu CODE --period CODE --year Y [--svod]
//     computes the formula cells of table N and commits.
//
// N is the table number (NTBL), CODE the period code ("I", "год", "01"...);
// --svod reads and writes the consolidation (SVOD) whatever the period;
// --relative checks the relative indicators too (theme "999" only).

#include "common/BatchCommand.h"

namespace vexa::control {

void addControlCommands(vexa::batch::Registry& registry);

} // namespace vexa::control
