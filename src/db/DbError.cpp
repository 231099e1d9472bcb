#include "db/DbError.h"

#include "db/KeyLock.h"

#include <QRegularExpression>
#include <QStringList>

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

namespace {

// The kind of the primary code, or else of the first telling one.
ErrorKind kindOf(long gdscode, const std::vector<long>& codes)
{
    ErrorKind kind = classify(gdscode);
    for (long c : codes) {
        if (kind != ErrorKind::Other)
            break;
        kind = classify(c);
    }
    return kind;
}

// "deadlock - update conflicts with concurrent update" and its kin mean
// nothing to a user; whoever shows the message shows the program's text.
QString shownText(ErrorKind kind, const QString& message)
{
    return kind == ErrorKind::LockConflict ? ConcurrentChangeText : message;
}

} // namespace

DbError::DbError(long gdscode, const QString& message, long sqlcode, const std::vector<long>& codes)
    : std::runtime_error(shownText(kindOf(gdscode, codes), message).toStdString())
    , code_(gdscode)
    , sqlcode_(sqlcode)
    , kind_(kindOf(gdscode, codes))
    , message_(shownText(kind_, message))
    , codes_(codes)
{
    if (codes_.empty())
        codes_.push_back(gdscode);
}

QString DbError::procedureText() const
{
    // "exception 1\n-NAME\n-the text\n-At procedure 'CALC' line: ..." -> "the text":
    // what follows the first line break, without the exception's name, the
    // server's leading dashes and the location lines.
    const int nl = message_.indexOf(QLatin1Char('\n'));
    if (nl < 0)
        return message_;
    QStringList lines = message_.mid(nl + 1).split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.startsWith(QLatin1Char('-')))
            l.remove(0, 1);
    static const QRegularExpression name(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (lines.size() > 1 && name.match(lines.first().trimmed()).hasMatch())
        lines.removeFirst();
    while (!lines.isEmpty() && (lines.last().startsWith(QLatin1String("At ")) || lines.last().trimmed().isEmpty()))
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

} // namespace vexa::db
