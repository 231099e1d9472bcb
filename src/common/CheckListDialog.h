#pragma once
// A modal list of checkable items with buttons that check or uncheck them
// all and "Закрыть". However the window is closed, the checks as they stand
// are handed to takeChoice(); while it answers false the window stays open.
// Once a choice is taken it is not taken again.

#include <QDialog>
#include <vector>

class QListWidget;
class QPushButton;

namespace vexa {

class CheckListDialog : public QDialog {
    Q_OBJECT
public:
    struct Item {
        QString caption;
        bool checked = false;
    };

    QListWidget* list() const { return list_; }
    QPushButton* checkAllButton() const { return checkAllButton_; }
    QPushButton* uncheckAllButton() const { return uncheckAllButton_; }
    QPushButton* closeButton() const { return closeButton_; }

public slots:
    void done(int r) override;

protected:
    // With `signs` the check-all buttons are "+" and "-" with the words as
    // hints; otherwise they carry the words.
    CheckListDialog(const QString& objectName, const QString& title, bool signs, QWidget* parent);

    // The items, once, from the subclass's constructor; sizes the window to them.
    void fill(const std::vector<Item>& items);

    virtual bool takeChoice(const std::vector<bool>& checked) = 0;

private:
    void checkAll(bool checked);

    bool taken_ = false;
    QListWidget* list_ = nullptr;
    QPushButton* checkAllButton_ = nullptr;
    QPushButton* uncheckAllButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace vexa
