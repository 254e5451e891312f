// How a library says that something failed: a Status is Ok() or a failure
// carrying one line for the user (no program name, no trailing newline),
// and a Result<T> is a value or such a failure. Test with `if (status)`;
// an Ok status holds no text, so making one allocates nothing.
#pragma once

#include <cstring>
#include <string>
#include <utility>

namespace base {

class [[nodiscard]] Status {
 public:
  static Status Ok() { return Status(); }
  static Status Failure(std::string message) { return Status(std::move(message)); }

  explicit operator bool() const { return ok_; }
  // The reason; "" for Ok().
  const std::string& message() const { return message_; }

 private:
  Status() = default;
  explicit Status(std::string message) : ok_(false), message_(std::move(message)) {}

  bool ok_ = true;
  std::string message_;
};

// The errno text of `error` (strerror's words) as a failure.
inline Status ErrnoFailure(int error) { return Status::Failure(std::strerror(error)); }

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}            // NOLINT: a value converts, as `return path;` reads
  Result(Status failure) : status_(std::move(failure)) {}  // a failure, never Ok()

  explicit operator bool() const { return static_cast<bool>(status_); }
  const Status& status() const { return status_; }
  const std::string& message() const { return status_.message(); }
  // Only when Ok.
  const T& value() const { return value_; }

 private:
  T value_{};
  Status status_ = Status::Ok();
};

}  // namespace base
