#pragma once
// How the structure service reports a failed operation: its own text
// followed by the cause (the server's message). A lost connection is not
// reported here: it goes on to the program's handler, which ends the run.

#include <QString>

#include <exception>

namespace vexa {
class Prompter;
}

namespace vexa::structure {

// The cause of a failure in one line or a few: the server's text of a
// database error, the text of any other error.
QString failureCause(std::exception_ptr error);

// Shows "text\n<cause>" captioned "Ошибка"; rethrows a lost connection.
void reportFailure(Prompter& prompter, const QString& text, std::exception_ptr error);

} // namespace vexa::structure
