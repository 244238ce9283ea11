#pragma once
// The per-run secrets of the hosts: the loopback host's token and the
// window host's command key.
#include <string>

namespace bm {

// 32 random bytes as hex; empty when the random source fails.
std::string random_token();

// Whether `given` is the non-empty `secret`, compared in constant time.
bool same_secret(const std::string& given, const std::string& secret);

}  // namespace bm
