#pragma once
// Passwords of the users of the password system.
//
// A password is kept only as an Argon2id hash string (libsodium's
// crypto_pwhash_str): the stored value cannot be turned back into the
// password, and every check goes through verifyPassword(). The length rules
// apply to what the user types.

#include <QString>

namespace vexa::admin {

inline constexpr int MaxPasswordLength = 10;
inline constexpr int MaxUserNameLength = 10;

// Characters of a typed text (code points, not UTF-16 units).
int typedLength(const QString& text);

// A new Argon2id hash string of the password (a fresh salt every time).
// Throws std::runtime_error when the hash cannot be made (out of memory).
QString hashPassword(const QString& password);

// Whether the password matches the stored hash string. A stored value that is
// not a hash string this program made (empty, or another installation's
// reversible form) matches nothing.
bool verifyPassword(const QString& password, const QString& stored);

} // namespace vexa::admin
