#pragma once
// "Выгрузка справочной информации": the reference-book file sprav.xml
// (ReferenceExport does the work). ExportFileWindow is the shape it shares
// with the structure export: a folder, the file name, "Выгрузить",
// "Отмена" and "Журнал".

#include "exchange/ExchangeContext.h"

#include <QDate>
#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace vexa::exchange {

class FolderEdit;

class ExportFileWindow : public QDialog {
    Q_OBJECT
public:
    ~ExportFileWindow() override;

    FolderEdit* folderEdit() const { return deTo; }
    QLabel* fileLabel() const { return lblFile; }
    QPushButton* exportButton() const { return btnOK; }
    QPushButton* journalButton() const { return btnJournal; }
    // The folder with a trailing separator, then the file name.
    QString fileName() const;

protected:
    ExportFileWindow(const ExchangeContext& context, const QString& windowName, const QString& caption,
                     const QString& fileName, QWidget* parent);
    // Writes the file; throws what the exports throw.
    virtual void write(const QString& file) = 0;
    QHBoxLayout* buttons() const { return buttons_; }

    ExchangeContext ctx_;
    QDate opened_; // the day the window was opened: VERSION_SPR

private:
    void btnOKClick();
    void updateFile();

    QString windowName_;
    QString name_;
    FolderEdit* deTo = nullptr;
    QLabel* lblFile = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnJournal = nullptr;
};

class ReferenceExportDialog : public ExportFileWindow {
    Q_OBJECT
public:
    explicit ReferenceExportDialog(const ExchangeContext& context, QWidget* parent = nullptr);

protected:
    void write(const QString& file) override;
};

} // namespace vexa::exchange
