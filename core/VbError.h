#pragma once
#include <QString>
#include <stdexcept>

// A run-time error that goes to the caller: the number and text a user would see.
class VbError : public std::runtime_error {
public:
    enum Number {
        InvalidCall = 5,
        Overflow = 6,
        SubscriptOutOfRange = 9,
        DivisionByZero = 11,
        TypeMismatch = 13,
        ObjectNotSet = 91,
    };

    explicit VbError(int number, const QString &text = QString());

    int number() const { return number_; }
    QString text() const { return text_; }

    // The standard text of an error number ("Overflow", "Subscript out of range" ...).
    static QString standardText(int number);

private:
    int number_;
    QString text_;
};

// The text a user is shown for any error: a VbError's own text, otherwise what the error says.
QString ErrorText(const std::exception &error);
