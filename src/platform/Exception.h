#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <string>

namespace platform {

// Base of every exception the program raises. The message can be changed by a handler that adds
// context and then raises the same exception again.
class Exception : public std::exception {
public:
    explicit Exception(QString message = {}) : message_(std::move(message)) {}

    const QString& message() const { return message_; }
    void setMessage(const QString& message) {
        message_ = message;
        utf8_.clear();
    }
    const char* what() const noexcept override;

private:
    QString message_;
    mutable std::string utf8_;
};

// The silent abort: raised when the user cancels a long operation; handlers show no error for it.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

// What a failure says to the user: an Exception's message, "There was not enough memory to
// complete the operation." for a failed allocation (whose own text names nothing), else the
// library's text.
QString failureText(const std::exception& e);

// A failed allocation as the program's own exception, carrying failureText's words, so that the
// handlers that add an operation's context to an Exception add it to this one too.
Exception outOfMemory();

// text as the end of a sentence: with a full stop added unless it ends with one (or with "!" or
// "?"), so that a message put at the end of another ends it once. Empty text stays empty.
QString sentence(const QString& text);

// Raises an Exception whose message is the lines joined by CR LF (the standard dialogue shows one
// line each).
[[noreturn]] void RaiseLines(const QStringList& lines);

} // namespace platform
