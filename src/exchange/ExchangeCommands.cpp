#include "exchange/ExchangeCommands.h"

#include "admin/Rights.h"
#include "common/Prompter.h"
#include "exchange/DataImport.h"
#include "exchange/TfExport.h"
#include "exchange/TfExportTbl.h"
#include "exchange/TfImport.h"
#include "exchange/TfImportAll.h"

namespace vexa::exchange {

namespace {

bool administrator(const ExchangeContext& c)
{
    if (c.rights && c.rights->isAdministrator())
        return true;
    c.prompter->message(caption::Error, NoAdministratorText, MessageIcon::Error);
    return false;
}

} // namespace

void exportData(const ExchangeContext& context, QWidget* parent)
{
    TfExport(context, parent).exec();
}

void importData(const ExchangeContext& context, QWidget* parent)
{
    TfImport(context, ImportMode::Data, parent).exec();
}

void importReference(const ExchangeContext& context, QWidget* parent)
{
    if (administrator(context))
        TfImport(context, ImportMode::Reference, parent).exec();
}

void exportReference(const ExchangeContext& context, QWidget* parent)
{
    TfExportSpr(context, parent).exec();
}

void exportStructure(const ExchangeContext& context, QWidget* parent)
{
    TfExportTbl(context, parent).exec();
}

void massImport(TfImportAll& window, const ExchangeContext& context)
{
    if (administrator(context))
        window.execFor(context);
}

} // namespace vexa::exchange
