#pragma once
// vexa-batch: report-form and check-forms, the services of the report
// forms window and of "Выгрузка форм на проверку".

#include "common/BatchCommand.h"

namespace vexa::outside {

void addFormCommands(vexa::batch::Registry& registry);

} // namespace vexa::outside
