/*
 * Serves the commands that keep a provider's API key in the keychain, list the router's models and
 * check a key's status. register_ai binds the command names to handlers; the save, has and delete
 * handlers work on the keychain alone, while the other two can send a request through one shared
 * HTTP client and reduce the JSON reply to a few fields. Keychain items are kept per provider
 * name, but only kRouterProvider gets as far as a request. Model lists pass through a cache shared
 * between calls; key status is not cached.
 */
#include "ai/ai.h"

#include <algorithm>
#include <string>

#include "base/reply_of.h"
#include "base/utf8.h"
#include "base/keychain.h"
#include "http/json_body.h"

namespace bm {
namespace {

constexpr const char* kRouterBaseVariable = "BM_LLM_ROUTER_BASE";
constexpr const char* kRouterDefaultBase = "https://openrouter.ai";
// The router's whole model list is a few megabytes; a key's status a few
// hundred bytes. Larger bodies are refused, not held.
constexpr size_t kMaxModelListBytes = 32u << 20;
constexpr size_t kMaxKeyStatusBytes = 1u << 20;

// Base and path are joined with no separator, so `path` must begin with a slash.
std::string router_url(std::string_view path) {
  return service_base(kRouterBaseVariable, kRouterDefaultBase) + std::string(path);
}

// Saving, testing, deleting and checking a key all build the item's name here. Changing its parts
// would leave keys that are already stored out of reach.
std::string key_service(const std::string& provider) { return keychain_service(kAiService, {provider}); }

std::string unsupported_provider(const std::string& provider) { return "지원하지 않는 공급자: " + provider; }

// ---- keychain commands ----

Reply save_key(const Args& args) {
  std::string provider = args.str("provider");
  // Trimmed before the test, so a key of nothing but spaces counts as blank. fetch_key_info relies
  // on stored keys being trimmed.
  std::string key(trim_space(args.str("key")));
  if (key.empty()) {
    (void)keychain_delete_password(key_service(provider));  // blank: forget the stored key
    return Reply::ok();
  }
  if (!keychain_store_password(key_service(provider), key)) {
    return Reply::fail("자격 증명 관리자에 키를 저장하지 못했습니다");
  }
  return Reply::ok();
}

// Replies with presence only; the key itself is not handed to the caller.
Reply has_key(const Args& args) {
  return Reply::ok(keychain_get_password(key_service(args.str("provider"))).has_value());
}

Reply delete_key(const Args& args) {
  (void)keychain_delete_password(key_service(args.str("provider")));
  return Reply::ok();
}

// ---- model list ----

Json read_model(const Json& element) {
  // Optional fields become null instead of being left out, so each model has the same five
  // members. `id` is read without a check, because models_from_reply has already made sure it is a
  // string.
  const Json* pricing = json_member(element, "pricing");
  auto text_or_null = [](std::optional<std::string> v) { return v ? Json(*v) : Json(nullptr); };
  auto context = json_i64(json_member(element, "context_length"));
  Json model = Json::object();
  model["id"] = element["id"];
  model["name"] = text_or_null(json_string(json_member(element, "name")));
  model["context_length"] = context ? Json(*context) : Json(nullptr);
  model["prompt_price"] = text_or_null(pricing ? json_string(json_member(*pricing, "prompt")) : std::nullopt);
  model["completion_price"] =
      text_or_null(pricing ? json_string(json_member(*pricing, "completion")) : std::nullopt);
  return model;
}

Result<Json> models_from_reply(const Json& reply) {
  const Json* data = json_member(reply, "data");
  if (data == nullptr || !data->is_array()) return Error::msg("모델 목록 형식 오류");
  std::vector<Json> models;
  for (const Json& element : *data) {
    // An element without a usable id is skipped, so one odd model does not fail the whole list.
    // The sort below also needs a string id in each model.
    if (!element.is_object() || element.empty() || !json_string(json_member(element, "id"))) continue;
    models.push_back(read_model(element));
  }
  // By the ids' bytes; equal ids keep the router's order.
  std::stable_sort(models.begin(), models.end(), [](const Json& a, const Json& b) {
    return a["id"].get_ref<const std::string&>() < b["id"].get_ref<const std::string&>();
  });
  return Json(std::move(models));
}

Result<Json> fetch_models(const std::string& provider, bool refresh) {
  // `refresh` skips only the lookup; the new list is still stored and serves later calls.
  if (!refresh) {
    if (auto cached = model_cache().fresh(provider)) return *cached;
  }
  if (provider != kRouterProvider) return Error::msg(unsupported_provider(provider));
  auto client = ai_http_client().get();
  if (!client) return client.error();
  HttpResponse response = client.value()->get(router_url("/api/v1/models"), {}, HttpLimits::body_cap(kMaxModelListBytes));
  if (!response.answered()) return Error::msg(response.error);
  // Error statuses are caught before parsing, so an error body is not reported as a malformed
  // list.
  if (response.status >= 400 && response.status <= 599) {
    return Error::msg("서버가 오류로 답했습니다 (HTTP " + std::to_string(response.status) + ")");
  }
  auto reply = parse_json_body(response.body);
  if (!reply) return reply.error();
  auto models = models_from_reply(reply.value());
  if (!models) return models;
  // Reached only with a well-formed list, so a failed refresh stores nothing over an earlier one.
  model_cache().store(provider, models.value());
  return models;
}

// ---- key status ----

Json key_info_from_reply(const Json& reply) {
  const Json* data = json_member(reply, "data");
  // The fields are taken from `data` when the reply has it, else from the top level.
  const Json& source = data != nullptr ? *data : reply;
  auto label = json_string(json_member(source, "label"));
  const Json* free_tier = json_member(source, "is_free_tier");
  Json info = Json::object();
  info["label"] = label ? Json(*label) : Json(nullptr);
  info["usage"] = json_optional_double(json_number(json_member(source, "usage")));
  info["limit"] = json_optional_double(json_number(json_member(source, "limit")));
  info["is_free_tier"] = free_tier != nullptr && free_tier->is_boolean() ? *free_tier : Json(nullptr);
  return info;
}

Result<Json> fetch_key_info(const std::string& provider, const std::optional<std::string>& given) {
  // A key passed in goes before the stored one, so it can be checked without being saved. An
  // absent or blank one falls back to the keychain.
  std::string key(given ? trim_space(*given) : std::string_view());
  if (key.empty()) {
    auto stored = keychain_get_password(key_service(provider));
    if (!stored) return Error::msg("저장된 API 키가 없습니다");
    key = std::move(*stored);  // saved trimmed already
  }
  if (provider != kRouterProvider) return Error::msg(unsupported_provider(provider));
  auto client = ai_http_client().get();
  if (!client) return client.error();
  HttpResponse response = client.value()->get(router_url("/api/v1/key"), {{"authorization", "Bearer " + key}},
                                               HttpLimits::body_cap(kMaxKeyStatusBytes));
  if (!response.answered()) return Error::msg(response.error);
  // Must come before the range test below, which would otherwise report a refused key as a general
  // failure.
  if (response.status == 401) return Error::msg("API 키가 올바르지 않습니다 (401)");
  if (response.status < 200 || response.status > 299) {
    return Error::msg("확인 실패 (HTTP " + std::to_string(response.status) + ")");
  }
  auto reply = parse_json_body(response.body);
  if (!reply) return reply.error();
  return key_info_from_reply(reply.value());
}

}  // namespace

FreshCache<Json>& model_cache() {
  // Created on first use and shared by all callers; a list counts as fresh for an hour.
  static FreshCache<Json> cache(std::chrono::seconds(3600));
  return cache;
}

SharedHttpClient& ai_http_client() {
  static SharedHttpClient client(kUserAgent, std::chrono::seconds(12));
  return client;
}

void register_ai(ModuleSetup& table) {
  // The keychain may wait on an unlock prompt: never on the main thread.
  table.add_off_main("ai_save_key", [](CommandContext&, const Args& args) { return save_key(args); });
  table.add_off_main("ai_has_key", [](CommandContext&, const Args& args) { return has_key(args); });
  table.add_off_main("ai_delete_key", [](CommandContext&, const Args& args) { return delete_key(args); });
  table.add("ai_list_models", [](CommandContext&, const Args& args) {
    return reply_of(fetch_models(args.str("provider"), args.boolean("refresh")));
  });
  // opt_str keeps a missing key apart from a given one; fetch_key_info accepts both.
  table.add("ai_check_key", [](CommandContext&, const Args& args) {
    return reply_of(fetch_key_info(args.str("provider"), args.opt_str("key")));
  });
}

}  // namespace bm
