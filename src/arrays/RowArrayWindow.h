#pragma once
// "Формирование строчного массива": one row of the table, the checked
// columns, for every member of the chosen territory and its total.

#include "arrays/ArrayChoosers.h"
#include "arrays/ArrayWindow.h"

#include <memory>

namespace vexa::arrays {

class RowArray;
struct RowEntry;
struct ColumnEntry;

inline const QString RowArrayWindowName = QStringLiteral("TfStrArray");

class RowArrayWindow final : public ArrayWindow {
    Q_OBJECT
public:
    RowArrayWindow(workspace::Workbench& bench, ArrayScope scope, ArrayLinks links = {}, QWidget* parent = nullptr);
    ~RowArrayWindow() override;

protected:
    bool buildArray(Progress& progress, ArrayGrid& grid) override;
    void selectedTableChanged() override;
    ArrayDocumentOptions documentOptions() const override;
    void setChoosersEnabled(bool on) override { choosers_.setEnabled(on); }
    void resultShown() override;

private:
    void readLists();

    ArrayLinks links_;
    ArrayChoosers choosers_;
    std::unique_ptr<RowArray> array_;
};

} // namespace vexa::arrays
