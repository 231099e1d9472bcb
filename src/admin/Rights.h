#pragma once
// Rights of the working run: the user name, the administrator flag and, per
// report table, the right to view and the right to edit. Every command that
// reads or changes a table's data asks the run's Session; nobody compares
// user names by hand.
//
// Table numbers are those of TBLNAME.NTBL, with leading zeros ("045"); an
// integer (TBL.NTBL) or a number written without the zeros means the same
// table. The table lists of a user hold such numbers, each followed by ";".

#include "workspace/AccessRights.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace vexa::admin {

// The user name of a run without the password system. Only a name: a user
// of the password system who is called so gets no right from it.
inline const QString PasswordOffUserName = QStringLiteral("ParolOff");
// The reserved user: cannot be deleted; the only one who sees the service menu.
inline const QString ReservedUserName = QStringLiteral("sa");

inline const QString NoViewRightText = QStringLiteral("У Вас нет прав на работу с выбранной таблицей.");
inline const QString NoEditRightText = QStringLiteral("У Вас нет прав на редактирование выбранной таблицы.");

// "045" for 45, "45" or "045"; any other text trimmed, as it is.
QString tableKey(int ntbl);
QString tableKey(const QString& ntbl);
// The items of a ";"-separated list, as table keys (empty items dropped).
QStringList parseTableList(const QString& list);
// Each key followed by ";".
QString formatTableList(const QStringList& keys);
bool tableListHas(const QString& list, const QString& ntbl);

// A missing right. Its what() is the rights message (UTF-8): the
// application-wide handler shows it as a warning captioned "Ошибка", and the
// command stops.
class RightsError : public std::runtime_error {
public:
    enum class Kind { View, Edit };
    explicit RightsError(Kind kind);
    Kind kind() const { return kind_; }
    QString text() const;

private:
    Kind kind_;
};

// One record of UST3.
struct UserRecord {
    int id = 0;                 // AUTOINC; 0 for a record not saved yet
    QString name;               // A
    QString passwordHash;       // B
    bool administrator = false; // C = "T"
    bool viewAll = true;        // D = "T"
    bool editAll = true;        // E = "T"
    QString editList;           // F
    QString viewList;           // G
};

class Rights {
public:
    // No user: no right at all (before the login).
    Rights() = default;
    // The run without the password system: every right.
    static Rights passwordSystemOff();
    // The user who logged in.
    static Rights ofUser(const UserRecord& user);

    // False for the run without the password system.
    bool passwordSystem() const { return passwordSystem_; }
    const QString& userName() const { return name_; }
    // The UST3 record of the user who logged in.
    std::optional<int> userId() const { return userId_; }
    bool isAdministrator() const { return administrator_; }
    bool viewsAll() const { return viewAll_; }
    bool editsAll() const { return editAll_; }
    const QString& viewList() const { return viewList_; }
    const QString& editList() const { return editList_; }
    // Only the reserved user "sa" of the password system.
    bool seesServiceMenu() const;

    bool mayView(int ntbl) const { return mayView(tableKey(ntbl)); }
    bool mayView(const QString& ntbl) const;
    bool mayEdit(int ntbl) const { return mayEdit(tableKey(ntbl)); }
    bool mayEdit(const QString& ntbl) const;
    // Throw RightsError when the right is missing.
    void requireView(int ntbl) const { requireView(tableKey(ntbl)); }
    void requireView(const QString& ntbl) const;
    void requireEdit(int ntbl) const { requireEdit(tableKey(ntbl)); }
    void requireEdit(const QString& ntbl) const;

    // The view and edit flags and both lists of a saved record (the user name
    // and the administrator flag stay).
    void takeTableRights(const UserRecord& user);

private:
    bool passwordSystem_ = true;
    QString name_;
    std::optional<int> userId_;
    bool administrator_ = false;
    bool viewAll_ = false;
    bool editAll_ = false;
    QString viewList_;
    QString editList_;
};

// The rights of the working run, set by the login and replaced by a change of
// user; they last until the end of the run.
class Session : public QObject, public workspace::AccessRights {
    Q_OBJECT
public:
    explicit Session(QObject* parent = nullptr);

    // The session of this run.
    static Session& shared();

    const Rights& rights() const { return rights_; }
    // True once a login of this run has succeeded.
    bool loggedIn() const { return loggedIn_; }
    void logIn(Rights rights);
    // Replaces the rights without a new login (a saved own record).
    void setRights(Rights rights);

    // Shorthands for the commands.
    const QString& userName() const { return rights_.userName(); }
    bool isAdministrator() const override { return rights_.isAdministrator(); }
    bool seesServiceMenu() const override { return rights_.seesServiceMenu(); }
    bool mayView(int ntbl) const override { return rights_.mayView(ntbl); }
    bool mayView(const QString& ntbl) const { return rights_.mayView(ntbl); }
    bool mayEdit(int ntbl) const override { return rights_.mayEdit(ntbl); }
    bool mayEdit(const QString& ntbl) const { return rights_.mayEdit(ntbl); }
    void requireView(int ntbl) const override { rights_.requireView(ntbl); }
    void requireView(const QString& ntbl) const { rights_.requireView(ntbl); }
    void requireEdit(int ntbl) const override { rights_.requireEdit(ntbl); }
    void requireEdit(const QString& ntbl) const { rights_.requireEdit(ntbl); }

signals:
    // The rights changed: the main window refreshes its commands and reloads its table.
    void rightsChanged();

private:
    Rights rights_;
    bool loggedIn_ = false;
};

} // namespace vexa::admin
