#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The error classes of the program. Every error a command does not handle ends
// in the guarded dispatch (Dispatch.h), which shows its message in the
// standard error box; EAbort is the silent abort and shows nothing.
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString &Message() const { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// "Cannot open file "<path>". <reason>"
class EFOpenError : public Exception {
public:
    EFOpenError(const QString &path, const QString &reason);
};

// "Cannot create file "<path>". <reason>"
class EFCreateError : public Exception {
public:
    EFCreateError(const QString &path, const QString &reason);
};

// "'<text>' is not a valid integer value"
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// "Unable to write to <path>"
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// "Text exceeds memo capacity"
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// Unwinds the command in progress without any message.
[[noreturn]] void Abort();

// The run-time library's string-to-integer conversion: decimal with an
// optional sign, or hexadecimal after "$" or "0x"; anything else raises
// EConvertError with the text in its message.
int StrToInt(const QString &text);
