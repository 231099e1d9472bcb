#pragma once
// "&О программе": the product's name and version, and the versions of the
// reference books and of the shipped file sets.

#include <QDialog>

namespace vexa::app {

inline const QString AboutDialogName = QStringLiteral("TfAbout");

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(const QString& programFolder, const QString& versionSpr, QWidget* parent = nullptr);
};

} // namespace vexa::app
