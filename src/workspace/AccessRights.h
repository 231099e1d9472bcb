#pragma once
// The rights of the working run as the workspace consults them: which
// report tables the user may view and edit, whether he administers the
// users. The users' subsystem keeps them (the login sets them); a refused
// require... throws the error that tells the user which right is missing.

namespace vexa::workspace {

class AccessRights {
public:
    virtual ~AccessRights() = default;
    virtual bool mayView(int ntbl) const = 0;
    virtual bool mayEdit(int ntbl) const = 0;
    virtual void requireView(int ntbl) const = 0;
    virtual void requireEdit(int ntbl) const = 0;
    virtual bool isAdministrator() const = 0;
    // The sub-menu "Служебные функции" is the reserved user's.
    virtual bool seesServiceMenu() const { return false; }
};

} // namespace vexa::workspace
