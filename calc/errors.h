// The errors of the amount arithmetic. Each carries the message that the error report shows: a
// fixed English wording without a final "." (the report adds one).
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace vomb {

class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// A text that is no valid amount. The message quotes the complete text, spaces included.
class EConvertError : public Exception {
  public:
    explicit EConvertError(std::string_view text) : Exception(MessageFor(text)) {}

  private:
    static std::string MessageFor(std::string_view text) {
        constexpr std::string_view kTail = "' is not a valid floating point value";
        std::string message;
        message.reserve(1 + text.size() + kTail.size());
        message.append(1, '\'').append(text).append(kTail);
        return message;
    }
};

// Base of the arithmetic faults; never raised by itself.
class EMathError : public Exception {
  protected:
    using Exception::Exception;
};

// A stored result outside the 64-bit range of counts, or zero divided by zero.
class EInvalidOp : public EMathError {
  public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
};

// A non-zero value divided by zero.
class EZeroDivide : public EMathError {
  public:
    EZeroDivide() : EMathError("Floating point division by zero") {}
};

// The message as the error report shows it: a "." is added when the last character's code is
// above that of "." itself, so "abc" gains one and "abc.", "abc!" or "abc)" do not. (The last
// byte of a UTF-8 character beyond ASCII is above it too, as the character's code is.)
inline std::string WithFinalStop(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

// An intermediate result beyond the range of the extended format.
class EOverflow : public EMathError {
  public:
    EOverflow() : EMathError("Floating point overflow") {}
};

}  // namespace vomb
