#pragma once
// The error of a document operation: a file that cannot be read or written,
// a package that is not a document of the expected kind. The message is a
// Russian text for the user.

#include <QString>
#include <stdexcept>

namespace vexa::documents {

class DocumentError : public std::runtime_error {
public:
    explicit DocumentError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace vexa::documents
