/*
 * Gives each known error number its standard text and builds the exception so that what() carries
 * "number: text", while text() keeps the text alone for the user.
 */
#include "core/VbError.h"

QString VbError::standardText(int number) {
    switch (number) {
    case InvalidCall: return QStringLiteral("Invalid procedure call or argument");
    case Overflow: return QStringLiteral("Overflow");
    case SubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case DivisionByZero: return QStringLiteral("Division by zero");
    case TypeMismatch: return QStringLiteral("Type mismatch");
    case ObjectNotSet: return QStringLiteral("Object variable or With block variable not set");
    // Any other number gets the general application-defined text.
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

VbError::VbError(int number, const QString &text)
    : std::runtime_error(QStringLiteral("%1: %2")
                             .arg(number)
                             .arg(text.isEmpty() ? standardText(number) : text)
                             .toStdString()),
      number_(number),
      text_(text.isEmpty() ? standardText(number) : text) {}

// A VbError gives its text without the number prefix that what() carries; any other exception
// gives what() as UTF-8.
QString ErrorText(const std::exception &error) {
    if (const auto *vbError = dynamic_cast<const VbError *>(&error))
        return vbError->text();
    return QString::fromUtf8(error.what());
}
