#include "admin/ServiceCode.h"

#include "common/Prompter.h"
#include "db/Settings.h"

namespace vexa::admin {

bool serviceCodeGiven(Prompter& prompter, db::SettingsStore& settings)
{
    // Cancel gives no value and so false; the typed code is trimmed and upper-cased, and the
    // stored one is compared as returned.
    const std::optional<QString> code = prompter.input(caption::Request, ServiceCodePrompt);
    return code && code->trimmed().toUpper() == settings.serviceCode();
}

} // namespace vexa::admin
