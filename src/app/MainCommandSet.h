#pragma once
// The actions of the main window's commands: captions, shortcuts, glyphs,
// the short captions of the tool bar and the hints; the state the
// Workbench's rules give them (shown, enabled, hint), and Ctrl+S moved to
// the consolidation variants when there are group tables.

#include "workspace/MainCommand.h"

#include <QObject>
#include <map>

class QAction;
class QMenu;
class QWidget;

namespace vexa::app {

using workspace::MainCommand;

inline const QString FillCommandHint = QStringLiteral("Формирование строк текущей таблицы за указанный период "
                                                      "по выбранной территории");

class MainCommandSet : public QObject {
    Q_OBJECT
public:
    // The actions belong to `window`, whose shortcuts they are.
    explicit MainCommandSet(QWidget* window);

    QAction* operator[](MainCommand which) const { return actions_.at(which); }
    // The sub-menu "&Своды" of the two consolidation variants.
    QMenu* consolidationMenu() const { return consolidationMenu_; }
    // The sub-menus of the row and column arrays' two variants.
    QMenu* rowArrayMenu() const { return rowArrayMenu_; }
    QMenu* columnArrayMenu() const { return columnArrayMenu_; }
    QMenu* analyticMenu() const { return analyticMenu_; }
    QMenu* rowTimeMenu() const { return rowTimeMenu_; }
    QMenu* territoryTimeMenu() const { return territoryTimeMenu_; }
    // "Выгрузка форм на проверку" and "Служебные функции".
    QMenu* checkFormsMenu() const { return checkFormsMenu_; }
    QMenu* serviceMenu() const { return serviceMenu_; }

    void apply(const workspace::CommandStates& states);

private:
    std::map<MainCommand, QAction*> actions_;
    QMenu* consolidationMenu_ = nullptr;
    QMenu* rowArrayMenu_ = nullptr;
    QMenu* columnArrayMenu_ = nullptr;
    QMenu* analyticMenu_ = nullptr;
    QMenu* rowTimeMenu_ = nullptr;
    QMenu* territoryTimeMenu_ = nullptr;
    QMenu* checkFormsMenu_ = nullptr;
    QMenu* serviceMenu_ = nullptr;
};

// Sets an action's or a control's hint: the tool tip and the status line.
void setHint(QAction* action, const QString& hint);
void setHint(QWidget* widget, const QString& hint);

} // namespace vexa::app
