#pragma once
// The keychain of this platform: the freedesktop Secret Service.
#include <chrono>
#include <memory>

#include "base/keychain.h"

namespace bm {

// The freedesktop Secret Service through libsecret. Each call first asks the
// session bus whether the service runs or can be started; without an answer
// within `reach_limit` it answers nothing / failure at once. A reachable
// service gets `answer_limit`, long enough for the user to answer an unlock
// prompt; a call still open then is cancelled and fails.
std::shared_ptr<Keychain> secret_service_keychain(
    std::chrono::milliseconds reach_limit = std::chrono::milliseconds(1500),
    std::chrono::milliseconds answer_limit = std::chrono::seconds(120));

}  // namespace bm
