#pragma once
// A value or the message that ends the operation.
#include <optional>
#include <string>
#include <utility>

namespace bm::fsops {

struct Failure {
  std::string message;
};

template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : error_(std::move(failure.message)) {}

  bool ok() const { return value_.has_value(); }
  const T& value() const { return *value_; }
  T& value() { return *value_; }
  const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

// Success, or the message of the failure.
using Status = std::optional<Failure>;

}  // namespace bm::fsops
