/*
 * Makes and checks Argon2id password hash strings through libsodium, and counts typed characters
 * for the length rules.
 */
#include "admin/Password.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace vexa::admin {

namespace {

void ensureSodium()
{
    // sodium_init runs once per process; a failure is remembered, so every later call throws as
    // well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("Не удалось подготовить библиотеку шифрования паролей.");
}

} // namespace

int typedLength(const QString& text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair counts as one character and a lone surrogate as one: "a" plus an emoji
        // is three UTF-16 units and gives 2.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

QString hashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("Недостаточно памяти для шифрования пароля.");
    // The libsodium output is NUL-terminated ASCII, so it converts without loss.
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& password, const QString& stored)
{
    ensureSodium();
    const QByteArray hash = stored.trimmed().toLatin1();
    // A value of crypto_pwhash_STRBYTES bytes or more is refused, so the zeroed buffer always
    // keeps a terminating NUL for the verifier.
    if (!hash.startsWith("$argon2") || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    char buf[crypto_pwhash_STRBYTES] = {};
    std::memcpy(buf, hash.constData(), size_t(hash.size()));
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(buf, bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
}

} // namespace vexa::admin
