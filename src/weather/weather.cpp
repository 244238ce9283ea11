/*
 * Answers the weather_get command with the current weather as one JSON record. A request consults
 * the shared cache first; on a miss the city is geocoded, or the machine is located by IP when no
 * city is given, and the forecast service is asked about those coordinates. Every step returns a
 * Result, so the first failure ends the chain and becomes the answer, and only a finished record
 * is cached. The cache and the HTTP client are single objects shared by all requests.
 */
#include "weather/weather.h"

#include "base/reply_of.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "http/json_body.h"

namespace bm {
namespace {

// The services answer a few hundred bytes; nothing near this is a real answer.
constexpr size_t kMaxBodyBytes = 1u << 20;

// `forecast` reads these same names back. One dropped here would not fail the call: the numbers
// would fall back to 0 and is_day to true.
constexpr const char* kCurrentFields =
    "temperature_2m,relative_humidity_2m,apparent_temperature,weather_code,wind_speed_10m,is_day";

// `location` is the text shown to the user; only the coordinates go to the forecast service.
struct Place {
  double latitude = 0;
  double longitude = 0;
  std::string location;
};

// GET and read the answer as JSON, whatever its status.
Result<Json> get_json(const std::string& url) {
  auto client = weather_http_client().get();
  if (!client) return client.error();
  HttpResponse response = client.value()->get(url, {}, HttpLimits::body_cap(kMaxBodyBytes));
  // Only a missing answer fails here. An error status with a JSON body passes, and callers notice
  // it by the member it lacks.
  if (!response.answered()) return Error::msg(response.error);
  return parse_json_body(response.body);
}

// Both numbers or nothing, so a half-filled answer never turns into a point on the equator or the
// prime meridian.
std::optional<std::pair<double, double>> coordinates(const Json& value) {
  auto latitude = json_number(json_member(value, "latitude"));
  auto longitude = json_number(json_member(value, "longitude"));
  if (!latitude || !longitude) return std::nullopt;
  return std::pair(*latitude, *longitude);
}

Result<Place> geocode(const std::string& city) {
  std::string url = service_base("BM_GEOCODING_BASE", "https://geocoding-api.open-meteo.com") + "/v1/search?" +
                    form_encode({{"name", city}, {"count", "1"}});
  auto reply = get_json(url);
  if (!reply) return reply.error();
  const Json* results = json_member(reply.value(), "results");
  // The emptiness test must come before `front()`, which is undefined on an empty array.
  if (results == nullptr || !results->is_array() || results->empty()) {
    return Error::msg("'" + city + "' 위치를 찾을 수 없습니다");
  }
  const Json& first = results->front();
  auto at = coordinates(first);
  if (!at) return Error::msg("위치 좌표 없음");
  // A result without a name shows the city as typed. With a country the text becomes "Seoul, South
  // Korea", without one just "Seoul".
  std::string name = json_string(json_member(first, "name")).value_or(city);
  auto country = json_string(json_member(first, "country"));
  return Place{at->first, at->second, country ? name + ", " + *country : name};
}

Result<Place> locate_machine() {
  auto reply = get_json(service_base("BM_IPLOCATION_BASE", "https://ipapi.co") + "/json/");
  if (!reply) return reply.error();
  auto at = coordinates(reply.value());
  if (!at) return Error::msg("자동 위치 감지에 실패했습니다");
  return Place{at->first, at->second, json_string(json_member(reply.value(), "city")).value_or("현재 위치")};
}

// Units other than "f" ask for Celsius, while the record's `unit` repeats the caller's text
// unchanged.
Result<Json> forecast(const Place& place, const std::string& units) {
  std::string url = service_base("BM_FORECAST_BASE", "https://api.open-meteo.com") + "/v1/forecast?" +
                    form_encode({{"latitude", plain_decimal(place.latitude)},
                                 {"longitude", plain_decimal(place.longitude)},
                                 {"current", kCurrentFields},
                                 {"temperature_unit", units == "f" ? "fahrenheit" : "celsius"},
                                 {"wind_speed_unit", "kmh"},
                                 {"timezone", "auto"}});
  auto reply = get_json(url);
  if (!reply) return reply.error();
  const Json* current = json_member(reply.value(), "current");
  if (current == nullptr) return Error::msg("날씨 데이터를 가져오지 못했습니다");

  auto number = [&](std::string_view key) { return json_number(json_member(*current, key)).value_or(0.0); };
  const Json* is_day = json_member(*current, "is_day");
  auto day_flag = json_i64(is_day);
  Json now = Json::object();
  now["location"] = place.location;
  now["temp"] = json_double(number("temperature_2m"));
  now["feels_like"] = json_double(number("apparent_temperature"));
  now["humidity"] = json_double(number("relative_humidity_2m"));
  now["wind"] = json_double(number("wind_speed_10m"));
  now["code"] = json_i64(json_member(*current, "weather_code")).value_or(0);
  // Only an explicit 0 means night; a missing flag counts as day.
  now["is_day"] = !(day_flag && *day_flag == 0);
  now["unit"] = units;
  return now;
}

Result<Json> fetch_weather(const std::optional<std::string>& city, const std::string& units, bool refresh) {
  std::string key = weather_cache_key(city, units);
  // `refresh` skips only the lookup; the new record still replaces the cached one below.
  if (!refresh) {
    if (auto cached = weather_cache().fresh(key)) return *cached;
  }
  std::string trimmed(city ? trim_space(*city) : std::string_view());
  auto place = trimmed.empty() ? locate_machine() : geocode(trimmed);
  if (!place) return place.error();
  auto now = forecast(place.value(), units);
  if (!now) return now;
  weather_cache().store(key, now.value());
  return now;
}

}  // namespace

// " Seoul " with "c" gives "seoul|c". No city and a blank city both give "|c", matching
// `fetch_weather`, which locates the machine in either case.
std::string weather_cache_key(const std::optional<std::string>& city, const std::string& units) {
  return lower_full(city ? trim_space(*city) : std::string_view()) + "|" + units;
}

FreshCache<Json>& weather_cache() {
  static FreshCache<Json> cache(std::chrono::seconds(900));
  return cache;
}

SharedHttpClient& weather_http_client() {
  static SharedHttpClient client(kUserAgent, std::chrono::seconds(8));
  return client;
}

void register_weather(ModuleSetup& table) {
  table.add("weather_get", [](CommandContext&, const Args& args) {
    return reply_of(fetch_weather(args.opt_str("city"), args.str("units"), args.boolean("refresh")));
  });
}

}  // namespace bm
