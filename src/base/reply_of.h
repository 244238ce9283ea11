#pragma once
// A Result as the one answer of a command: the value (or what `to_json`
// makes of it), or the error's message as the reply string with its code.
#include <utility>

#include "base/reply.h"
#include "base/result.h"

namespace bm {

inline Reply reply_of(const Status& status) {
  return status ? Reply::ok(nullptr) : Reply::fail(status.error());
}

template <class T>
Reply reply_of(const Result<T>& result) {
  return result ? Reply::ok(result.value()) : Reply::fail(result.error());
}

template <class T, class ToJson>
Reply reply_of(const Result<T>& result, ToJson&& to_json) {
  return result ? Reply::ok(std::forward<ToJson>(to_json)(result.value())) : Reply::fail(result.error());
}

}  // namespace bm
