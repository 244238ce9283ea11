#pragma once
// One error shape for the whole back end: a value, or an Error carrying a
// machine-readable code (may be empty) and the message shown to the user.
// Command bodies turn an Error into the reply string with `message`.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace bm {

// The code of every failure that is a cancellation the user asked for.
inline constexpr const char* kCancelledCode = "CANCELLED";

struct Error {
  std::string code;     // e.g. "RENAME_EXISTS", "CANCELLED"; empty when none
  std::string message;  // the text the user sees

  static Error msg(std::string message) { return Error{{}, std::move(message)}; }
  static Error coded(std::string code, std::string message) {
    return Error{std::move(code), std::move(message)};
  }
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const Error& error() const { return std::get<1>(state_); }
  const std::string& message() const { return error().message; }

 private:
  std::variant<T, Error> state_;
};

// Success, or the error that ended the operation.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }
  const std::string& message() const { return error_->message; }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

// The outcome alone, the value dropped.
template <class T>
Status status_of(const Result<T>& result) {
  if (!result) return result.error();
  return {};
}

}  // namespace bm
