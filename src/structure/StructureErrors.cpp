/*
 * Turns a captured exception into a cause text and shows it under the caller's own text.
 * reportFailure rethrows the exception once, only to let a lost connection escape, and then asks
 * failureCause for the text, which rethrows it again.
 */
#include "structure/StructureErrors.h"

#include "common/Prompter.h"
#include "db/DbError.h"

namespace vexa::structure {

QString failureCause(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        // A procedure exception that carries text shows that text in place of the general message.
        if (e.kind() == db::ErrorKind::ProcedureException && !e.procedureText().isEmpty())
            return e.procedureText();
        if (e.kind() == db::ErrorKind::LockConflict)
            return QStringLiteral("Данные изменяются на другой рабочей станции. Повторите попытку позже.");
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // An exception of unknown type gives an empty cause, so only the caller's text is shown.
        return QString();
    }
}

void reportFailure(Prompter& prompter, const QString& text, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        if (e.kind() == db::ErrorKind::LostConnection)
            throw;
    } catch (...) {
    }
    // A cause made only of whitespace counts as none, and the caller's text is shown alone.
    const QString cause = failureCause(error).trimmed();
    prompter.message(caption::Error, cause.isEmpty() ? text : text + QLatin1Char('\n') + cause, MessageIcon::Error);
}

} // namespace vexa::structure
