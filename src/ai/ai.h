#pragma once
// The LLM router: one API key per provider in the keychain, the key's status
// and the router's model list (cached for an hour).
#include "base/module_setup.h"
#include "http/fresh_cache.h"
#include "http/http_client.h"
#include "base/json.h"

namespace bm {

// The only provider the router commands serve.
inline constexpr std::string_view kRouterProvider = "openrouter";

void register_ai(ModuleSetup& table);

// Provider id → the sorted list of models (a JSON array of AiModel).
FreshCache<Json>& model_cache();
SharedHttpClient& ai_http_client();

}  // namespace bm
