#include "exchange/ExchangeCommands.h"

#include "admin/Rights.h"
#include "common/Prompter.h"
#include "exchange/DataImport.h"
#include "exchange/DataExportDialog.h"
#include "exchange/StructureExportDialog.h"
#include "exchange/DataImportDialog.h"
#include "exchange/MassImportDialog.h"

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
    DataExportDialog(context, parent).exec();
}

void importData(const ExchangeContext& context, QWidget* parent)
{
    DataImportDialog(context, ImportMode::Data, parent).exec();
}

void importReference(const ExchangeContext& context, QWidget* parent)
{
    if (administrator(context))
        DataImportDialog(context, ImportMode::Reference, parent).exec();
}

void exportReference(const ExchangeContext& context, QWidget* parent)
{
    ReferenceExportDialog(context, parent).exec();
}

void exportStructure(const ExchangeContext& context, QWidget* parent)
{
    StructureExportDialog(context, parent).exec();
}

void massImport(MassImportDialog& window, const ExchangeContext& context)
{
    if (administrator(context))
        window.execFor(context);
}

} // namespace vexa::exchange
