#pragma once
// The current weather for the title bar: a city found by geocoding, or the
// machine's place by IP location, then the forecast service's current values;
// answers cached for 15 minutes per city and unit.
#include <optional>
#include <string>

#include "base/module_setup.h"
#include "http/fresh_cache.h"
#include "http/http_client.h"
#include "base/json.h"

namespace bm {

void register_weather(ModuleSetup& table);

// "{city trimmed and lower-cased}|{units}" → a WeatherNow record.
FreshCache<Json>& weather_cache();
SharedHttpClient& weather_http_client();

std::string weather_cache_key(const std::optional<std::string>& city, const std::string& units);

}  // namespace bm
