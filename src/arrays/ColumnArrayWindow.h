#pragma once
// "Формирование графного массива": one column of the table, the checked
// rows down the side and the members of the chosen territory across.

#include "arrays/ArrayChoosers.h"
#include "arrays/ArrayWindow.h"

#include <memory>
#include <optional>

class QCheckBox;
class QHBoxLayout;
class QToolButton;

namespace vexa::arrays {

class ColumnArray;

inline const QString ColumnArrayWindowName = QStringLiteral("TfGrArray");

class ColumnArrayWindow final : public ArrayWindow {
    Q_OBJECT
public:
    ColumnArrayWindow(workspace::Workbench& bench, ArrayScope scope, ArrayLinks links = {},
                      QWidget* parent = nullptr);
    ~ColumnArrayWindow() override;

protected:
    bool buildArray(Progress& progress, ArrayGrid& grid) override;
    void selectedTableChanged() override;
    ArrayDocumentOptions documentOptions() const override;
    void setChoosersEnabled(bool on) override;
    void resultShown() override;
    void panelShown(bool shown) override;

private:
    void readLists();

    ArrayLinks links_;
    ArrayChoosers choosers_;
    QToolButton* settingsButton_ = nullptr;
    QCheckBox* verticalBox_ = nullptr;
    QCheckBox* fitBox_ = nullptr;
    QHBoxLayout* boxes_ = nullptr; // the boxes' place under the choosers
    std::unique_ptr<ColumnArray> array_;
    std::optional<int> listsStructure_; // the structure year the lists were read for
};

} // namespace vexa::arrays
