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

    FolderEdit* folderEdit() const { return folderEdit_; }
    QLabel* fileLabel() const { return fileLabel_; }
    QPushButton* exportButton() const { return exportButton_; }
    QPushButton* journalButton() const { return journalButton_; }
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
    void exportClick();
    void updateFile();

    QString windowName_;
    QString name_;
    FolderEdit* folderEdit_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* journalButton_ = nullptr;
};

// The form name: the object name and the window-state key.
inline const QString ReferenceExportDialogName = QStringLiteral("TfExportSpr");

class ReferenceExportDialog : public ExportFileWindow {
    Q_OBJECT
public:
    explicit ReferenceExportDialog(const ExchangeContext& context, QWidget* parent = nullptr);

protected:
    void write(const QString& file) override;
};

} // namespace vexa::exchange
