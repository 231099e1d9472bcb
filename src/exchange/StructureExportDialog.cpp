/*
 * Adds a "Выбрать таблицы..." button to the shared export window and writes the structure file of
 * the tables chosen with it. The choice lives in one function-local static list, so it outlives
 * the dialog and later windows of the run start from it.
 */
#include "exchange/StructureExportDialog.h"

#include "common/Progress.h"
#include "exchange/DataExport.h"
#include "exchange/ExchangeFormat.h"
#include "exchange/StructureTablesDialog.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vexa::exchange {

namespace {
QStringList& chosen()
{
    static QStringList tables; // the choice lasts for the run
    return tables;
}
} // namespace

StructureExportDialog::StructureExportDialog(const ExchangeContext& context, QWidget* parent)
    : ExportFileWindow(context, StructureExportDialogName, QStringLiteral("Выгрузка структуры таблиц"),
                       StructureFileName, parent)
{
    chooseTablesButton_ = new QPushButton(QStringLiteral("Выбрать таблицы..."), this);
    // Index 1 puts it right after "Журнал" and before the stretch, so it sits on the left next to
    // the journal button.
    buttons()->insertWidget(1, chooseTablesButton_);
    connect(chooseTablesButton_, &QPushButton::clicked, this, [this] {
        StructureTablesDialog choice(*ctx_.db, this);
        choice.exec();
        // The result of exec is ignored: the checked tables become the choice however the dialog
        // was closed.
        setChosenTables(choice.checkedTables());
    });
}

QStringList StructureExportDialog::chosenTables()
{
    return chosen();
}

void StructureExportDialog::setChosenTables(const QStringList& tables)
{
    chosen() = tables;
}

void StructureExportDialog::write(const QString& file)
{
    NullProgress progress;
    ReferenceExport(*ctx_.db, *ctx_.prompter, progress, *ctx_.clock, opened_)
        .exportStructure(file, chosen(), ctx_.programFolder);
}

} // namespace vexa::exchange
