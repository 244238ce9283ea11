#pragma once
// The one error shape of the CLIP reader and the value-or-error it returns.
// Nothing in the library throws to its caller.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace clip {

enum class ClipErrorKind { Io, Sqlite, Malformed, Unsupported, NotFound, InvalidArgument, PngDecode, PngEncode, Cancelled };

struct ClipError {
  ClipErrorKind kind = ClipErrorKind::Malformed;
  std::string message;  // the carried text, without the kind's prefix

  // What a user is shown, e.g. "malformed clip data: missing CHNKFoot chunk".
  std::string display() const;
};

inline ClipError malformed(std::string message) { return {ClipErrorKind::Malformed, std::move(message)}; }
inline ClipError unsupported(std::string message) { return {ClipErrorKind::Unsupported, std::move(message)}; }
inline ClipError not_found(std::string message) { return {ClipErrorKind::NotFound, std::move(message)}; }
inline ClipError sqlite_error(std::string message) { return {ClipErrorKind::Sqlite, std::move(message)}; }

template <class T>
class ClipResult {
 public:
  ClipResult(T value) : state_(std::move(value)) {}
  ClipResult(ClipError error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const ClipError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, ClipError> state_;
};

struct Done {};
using ClipStatus = ClipResult<Done>;
inline ClipStatus done() { return Done{}; }

}  // namespace clip

// Returns the error of `expr` from the enclosing function, or binds its value.
#define CLIP_TRY_STATUS(expr)                 \
  do {                                        \
    auto clip_status_ = (expr);               \
    if (!clip_status_) return clip_status_.error(); \
  } while (0)
