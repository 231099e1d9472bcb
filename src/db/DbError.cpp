#include "db/DbError.h"

namespace vexa::db {

ErrorKind classify(long code)
{
    switch (code) {
    case gds::NetworkError:
    case gds::ConnectionLost:
    case gds::NetReadError:
    case gds::NetWriteError:
        return ErrorKind::LostConnection;
    case gds::LockConflict:
    case gds::Deadlock:
    case gds::UpdateConflict:
        return ErrorKind::LockConflict;
    case gds::ProcedureException:
        return ErrorKind::ProcedureException;
    case gds::LoginFailed:
        return ErrorKind::WrongPassword;
    case gds::Transliteration:
        return ErrorKind::Transliteration;
    default:
        return ErrorKind::Other;
    }
}

DbError::DbError(long gdscode, const QString& message, long sqlcode, const std::vector<long>& codes)
    : std::runtime_error(message.toStdString())
    , code_(gdscode)
    , sqlcode_(sqlcode)
    , kind_(classify(gdscode))
    , message_(message)
    , codes_(codes)
{
    if (codes_.empty())
        codes_.push_back(gdscode);
    for (long c : codes_) {
        if (kind_ != ErrorKind::Other)
            break;
        kind_ = classify(c);
    }
}

QString DbError::procedureText() const
{
    int nl = message_.indexOf(QLatin1Char('\n'));
    return nl < 0 ? message_ : message_.mid(nl + 1);
}

} // namespace vexa::db
