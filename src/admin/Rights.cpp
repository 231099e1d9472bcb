/*
 * Turns table numbers into three-digit keys and handles ";"-terminated lists of them. It builds
 * the Rights of a run and answers view and edit checks against them, throwing RightsError when a
 * right is missing. Session holds the current Rights and emits rightsChanged whenever logIn or
 * setRights replaces them.
 */
#include "admin/Rights.h"

namespace vexa::admin {

QString tableKey(int ntbl)
{
    // The width is a minimum: 7 gives "007", while 1234 stays "1234".
    return QStringLiteral("%1").arg(ntbl, 3, 10, QLatin1Char('0'));
}

QString tableKey(const QString& ntbl)
{
    const QString t = ntbl.trimmed();
    if (t.isEmpty())
        return t;
    // Only all-digit text is renumbered: "4a" stays "4a", and a digit string too long for int
    // fails toInt and is returned as typed.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return t;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? tableKey(n) : t;
}

QStringList parseTableList(const QString& list)
{
    QStringList keys;
    // "45;;045; ;" gives "045" twice: empty items are skipped, the blank one trims to empty and is
    // dropped, and duplicates are kept.
    for (const QString& item : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = tableKey(item);
        if (!key.isEmpty())
            keys << key;
    }
    return keys;
}

QString formatTableList(const QStringList& keys)
{
    QString list;
    for (const QString& k : keys)
        list += k + QLatin1Char(';');
    return list;
}

bool tableListHas(const QString& list, const QString& ntbl)
{
    const QString key = tableKey(ntbl);
    // An empty key matches no list, so a blank table number never grants a right.
    return !key.isEmpty() && parseTableList(list).contains(key);
}

RightsError::RightsError(Kind kind)
    : std::runtime_error((kind == Kind::View ? NoViewRightText : NoEditRightText).toStdString())
    , kind_(kind)
{
}

QString RightsError::text() const
{
    return kind_ == Kind::View ? NoViewRightText : NoEditRightText;
}

Rights Rights::passwordSystemOff()
{
    Rights r;
    // No user id is set here, so userId() stays empty for this run.
    r.passwordSystem_ = false;
    r.name_ = PasswordOffUserName;
    r.administrator_ = true;
    r.viewAll_ = true;
    r.editAll_ = true;
    return r;
}

Rights Rights::ofUser(const UserRecord& user)
{
    Rights r;
    r.name_ = user.name;
    r.userId_ = user.id;
    r.administrator_ = user.administrator;
    r.takeTableRights(user);
    return r;
}

bool Rights::seesServiceMenu() const
{
    return passwordSystem_ && name_ == ReservedUserName;
}

bool Rights::mayView(const QString& ntbl) const
{
    // Without the password system every table is allowed, whatever the flags and lists say.
    return !passwordSystem_ || viewAll_ || tableListHas(viewList_, ntbl);
}

bool Rights::mayEdit(const QString& ntbl) const
{
    return !passwordSystem_ || editAll_ || tableListHas(editList_, ntbl);
}

void Rights::requireView(const QString& ntbl) const
{
    if (!mayView(ntbl))
        throw RightsError(RightsError::Kind::View);
}

void Rights::requireEdit(const QString& ntbl) const
{
    if (!mayEdit(ntbl))
        throw RightsError(RightsError::Kind::Edit);
}

void Rights::takeTableRights(const UserRecord& user)
{
    viewAll_ = user.viewAll;
    editAll_ = user.editAll;
    viewList_ = user.viewList;
    editList_ = user.editList;
}

Session::Session(QObject* parent)
    : QObject(parent)
{
}

Session& Session::shared()
{
    // Created on first use and kept until the program ends.
    static Session session;
    return session;
}

void Session::logIn(Rights rights)
{
    rights_ = std::move(rights);
    // The flag is set before the signal, so listeners already see the run as logged in; setRights
    // leaves it as it is.
    loggedIn_ = true;
    emit rightsChanged();
}

void Session::setRights(Rights rights)
{
    rights_ = std::move(rights);
    emit rightsChanged();
}

} // namespace vexa::admin
