#pragma once
// A database failure with the server's primary error code (gdscode).

#include <QString>
#include <stdexcept>
#include <vector>

namespace vexa::db {

enum class ErrorKind {
    Other,
    LostConnection,     // 335544721, 335544741, 335544726, 335544727
    LockConflict,       // 335544345, 335544336, 335544451
    ProcedureException, // 335544517
    WrongPassword,      // 335544472
    Transliteration,    // a character the database character set lacks
};

namespace gds {
inline constexpr long NetworkError = 335544721;
inline constexpr long ConnectionLost = 335544741;
inline constexpr long NetReadError = 335544726;
inline constexpr long NetWriteError = 335544727;
inline constexpr long LockConflict = 335544345;
inline constexpr long Deadlock = 335544336;
inline constexpr long UpdateConflict = 335544451;
inline constexpr long ProcedureException = 335544517;
inline constexpr long LoginFailed = 335544472;
inline constexpr long Transliteration = 335544565;
inline constexpr long UniqueViolation = 335544665;
} // namespace gds

ErrorKind classify(long gdscode);

class DbError : public std::runtime_error {
public:
    // `codes` are all gds codes of the status (the primary first); the kind
    // comes from the primary code, or else from the first telling one.
    DbError(long gdscode, const QString& message, long sqlcode = 0, const std::vector<long>& codes = {});

    long code() const { return code_; }
    const std::vector<long>& codes() const { return codes_; }
    long sqlCode() const { return sqlcode_; }
    ErrorKind kind() const { return kind_; }
    // The server's full text, lines joined with '\n'.
    const QString& message() const { return message_; }
    // For an exception raised in a procedure: the text after the first line break.
    QString procedureText() const;

private:
    long code_;
    long sqlcode_;
    ErrorKind kind_;
    QString message_;
    std::vector<long> codes_;
};

} // namespace vexa::db
