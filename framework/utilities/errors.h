#pragma once
// The framework's error objects. They mirror the small hierarchy the framework's callers catch by
// kind (argument, invalid operation, not supported, format, I/O); each carries its message and,
// when it wraps another failure, that failure. They are raised directly or through
// `Exceptions::Throw`, which may only log them.
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace Veldane {

class Exception : public std::exception {
public:
    Exception() : message("Exception of type 'Exception' was thrown.") {}
    explicit Exception(std::string message, std::exception_ptr inner = nullptr)
        : message(std::move(message)), inner(std::move(inner)) {}

    const char* what() const noexcept override { return message.c_str(); }
    const std::string& Message() const { return message; }
    // The failure this one wraps, if any.
    const std::exception_ptr& InnerException() const { return inner; }
    // The kind's short name ("ArgumentException"), for messages that name the error type.
    virtual const char* TypeName() const { return "Exception"; }

private:
    std::string message;
    std::exception_ptr inner;
};

class ArgumentException : public Exception {
public:
    explicit ArgumentException(std::string message, std::string paramName = {})
        : Exception(std::move(message)), paramName(std::move(paramName)) {}
    const std::string& ParamName() const { return paramName; }
    const char* TypeName() const override { return "ArgumentException"; }

private:
    std::string paramName;
};

class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(std::string paramName)
        : ArgumentException("Value cannot be null. (Parameter '" + paramName + "')", paramName) {}
    ArgumentNullException(std::string paramName, std::string message)
        : ArgumentException(std::move(message), std::move(paramName)) {}
    const char* TypeName() const override { return "ArgumentNullException"; }
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    explicit ArgumentOutOfRangeException(std::string paramName)
        : ArgumentException(
              "Specified argument was out of the range of valid values. (Parameter '" + paramName + "')",
              paramName) {}
    ArgumentOutOfRangeException(std::string paramName, std::string message)
        : ArgumentException(std::move(message), std::move(paramName)) {}
    const char* TypeName() const override { return "ArgumentOutOfRangeException"; }
};

class InvalidOperationException : public Exception {
public:
    using Exception::Exception;
    const char* TypeName() const override { return "InvalidOperationException"; }
};

class NotSupportedException : public Exception {
public:
    using Exception::Exception;
    const char* TypeName() const override { return "NotSupportedException"; }
};

class FormatException : public Exception {
public:
    using Exception::Exception;
    const char* TypeName() const override { return "FormatException"; }
};

class IOException : public Exception {
public:
    using Exception::Exception;
    const char* TypeName() const override { return "IOException"; }
};

// The text of any caught error: a framework error's message, a standard one's what().
inline std::string ErrorText(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace Veldane
