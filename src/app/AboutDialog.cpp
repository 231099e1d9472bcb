/*
 * Lays out the about window: an icon beside the product name, the program version line and one
 * label per line of aboutVersionLines. A single Close button accepts the dialog. The window takes
 * a fixed size from its layout's size hint, at least 360 pixels wide.
 */
#include "app/AboutDialog.h"

#include "app/HelpCommands.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::app {

AboutDialog::AboutDialog(const QString& programFolder, const QString& versionSpr, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(AboutDialogName);
    setWindowTitle(QStringLiteral("О программе"));
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/app/vexa.png")));
    icon->setAlignment(Qt::AlignTop);

    auto* name = new QLabel(QStringLiteral("\"Вексарий\""), this);
    QFont big = name->font();
    // The name's font is 1.6 times the default size, in bold.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    auto* version = new QLabel(ProgramVersionLine, this);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(version);
    text->addSpacing(8);
    for (const QString& line : aboutVersionLines(programFolder, versionSpr)) {
        auto* l = new QLabel(line, this);
        // Every version line shares one object name.
        l->setObjectName(QStringLiteral("versionLine"));
        text->addWidget(l);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 12);
    layout->addLayout(top);
    layout->addSpacing(10);
    layout->addWidget(buttons);
    // expandedTo raises only a width below 360 and keeps the hint's height; the fixed size stops
    // any resizing.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

} // namespace vexa::app
