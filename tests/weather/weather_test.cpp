// The weather for a city or for the machine's place, against one stand-in
// server playing the geocoding, IP-location and forecast services.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "support/body_caller.h"
#include "support/child_process.h"
#include "support/stand_in_server.h"
#include "weather/weather.h"

namespace bm {
namespace {

using test::error_of;

// One server is shared by the whole suite, so answers and recorded requests outlive a test unless
// they are reset.
test::StandInServer& services() { return test::suite_stand_in(); }

// Whole numbers are mixed in on purpose: 40 and 20 must come out as 40.0 and 20.0, and is_day 0 as
// false.
const char* kCurrent =
    R"({"current":{"temperature_2m":21.5,"relative_humidity_2m":40,"apparent_temperature":20,)"
    R"("weather_code":3,"wind_speed_10m":12.25,"is_day":0}})";
// Commas appear as %2C because the tests compare the query as it was sent, before decoding.
const char* kCurrentQuery =
    "current=temperature_2m%2Crelative_humidity_2m%2Capparent_temperature%2Cweather_code%2Cwind_speed_10m%2Cis_day";

class WeatherTest : public testing::Test {
 protected:
  void SetUp() override {
    // All three services are pointed at the one server; their paths tell them apart.
    for (const char* variable : {"BM_GEOCODING_BASE", "BM_IPLOCATION_BASE", "BM_FORECAST_BASE"}) {
      ::setenv(variable, services().base().c_str(), 1);
    }
    services().reset();
    // Drops a shifted clock that an earlier test may have set. Cached entries are not cleared
    // here, so tests that need a real fetch pass refresh as true.
    weather_cache().set_clock(nullptr);
  }

  // Tells three kinds of missing city apart: a discarded value leaves the argument out, null is
  // sent as null, and a blank string is sent as it is.
  Reply weather(const Json& city, const std::string& units, bool refresh) {
    Json args = {{"units", units}, {"refresh", refresh}};
    if (!city.is_discarded()) args["city"] = city;
    return caller_.call("weather_get", args);
  }

  test::BodyCaller caller_{register_weather};
};

TEST_F(WeatherTest, CityIsGeocodedThenForecast) {
  services().answer("/v1/search", 200,
                    R"({"results":[{"name":"서울","latitude":37.566,"longitude":126.9784,"country":"대한민국"}]})");
  services().answer("/v1/forecast", 200, kCurrent);
  // The outer spaces must be gone from the geocoding query and the inner one sent as a plus sign,
  // while the answer shows the name and country the service returned.
  Reply now = weather("  Seoul Special ", "c", true);
  EXPECT_EQ(now.json_dump(),
            R"({"location":"서울, 대한민국","temp":21.5,"feels_like":20.0,"humidity":40.0,"wind":12.25,)"
            R"("code":3,"is_day":false,"unit":"c"})");
  auto seen = services().take_seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, "/v1/search");
  EXPECT_EQ(seen[0].query, "name=Seoul+Special&count=1");
  EXPECT_EQ(seen[0].headers.find("User-Agent")->second, "brindlemoss");
  EXPECT_EQ(seen[1].path, "/v1/forecast");
  EXPECT_EQ(seen[1].query, std::string("latitude=37.566&longitude=126.9784&") + kCurrentQuery +
                               "&temperature_unit=celsius&wind_speed_unit=kmh&timezone=auto");
}

TEST_F(WeatherTest, MachinePlaceWhenNoCity) {
  // Whole-number coordinates are accepted and passed on without a decimal point, as latitude=35 in
  // the forecast query.
  services().answer("/json/", 200, R"({"city":"Busan","latitude":35,"longitude":-129.5})");
  services().answer("/v1/forecast", 200, R"({"current":{"is_day":1,"weather_code":61.0}})");
  Reply now = weather(nullptr, "f", true);
  // Readings absent from the forecast become 0.0. The code is 0 as well, although 61.0 was sent: a
  // code written with a decimal point is not taken as an integer.
  EXPECT_EQ(now.json_dump(),
            R"({"location":"Busan","temp":0.0,"feels_like":0.0,"humidity":0.0,"wind":0.0,)"
            R"("code":0,"is_day":true,"unit":"f"})");
  auto seen = services().take_seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, "/json/");
  EXPECT_EQ(seen[0].query, "");
  EXPECT_EQ(seen[1].query, std::string("latitude=35&longitude=-129.5&") + kCurrentQuery +
                               "&temperature_unit=fahrenheit&wind_speed_unit=kmh&timezone=auto");

  // Blank and absent cities both ask the IP-location service; no "city" there.
  services().answer("/json/", 200, R"({"latitude":1,"longitude":2})");
  EXPECT_EQ(weather(" \t", "F", true).value["location"], "현재 위치");
  EXPECT_EQ(weather(Json(Json::value_t::discarded), "fahrenheit", true).value["unit"], "fahrenheit");
  seen = services().take_seen();
  // Each call makes two requests, the place first, so the forecasts are at 1 and 3.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_NE(seen[1].query.find("temperature_unit=celsius"), std::string::npos);  // only "f" is Fahrenheit
  EXPECT_NE(seen[3].query.find("temperature_unit=celsius"), std::string::npos);
}

TEST_F(WeatherTest, PlaceNameFallsBackToTheTypedCity) {
  services().answer("/v1/search", 200, R"({"results":[{"latitude":1.25,"longitude":2}]})");
  services().answer("/v1/forecast", 200, kCurrent);
  // The result has neither name nor country, so the location is the typed text without its outer
  // spaces and without a comma.
  EXPECT_EQ(weather(" Nowhere ", "c", true).value["location"], "Nowhere");
}

TEST_F(WeatherTest, CacheIsSharedBySpellingsForFifteenMinutes) {
  // The key is the trimmed city in lower case, a bar and the unit. Lower-casing goes beyond ASCII,
  // as Ä shows. Without a city the first part is empty, so the machine's place has an entry of its
  // own for each unit.
  EXPECT_EQ(weather_cache_key(std::string("  ÄBC City "), "c"), "äbc city|c");
  EXPECT_EQ(weather_cache_key(std::nullopt, "f"), "|f");

  services().answer("/v1/search", 200, R"({"results":[{"name":"Oslo","latitude":59.9,"longitude":10.7}]})");
  services().answer("/v1/forecast", 200, kCurrent);
  Reply first = weather("Oslo", "c", true);
  ASSERT_FALSE(first.is_error()) << first.error;
  // Changing the answer makes a new fetch visible: "Oslo" can then only come from the cache.
  services().answer("/v1/search", 200, R"({"results":[{"name":"Elsewhere","latitude":1,"longitude":1}]})");
  services().take_seen();

  EXPECT_EQ(weather(" oSLO ", "c", false).json_dump(), first.json_dump());
  EXPECT_TRUE(services().take_seen().empty());

  // The entry was stored moments ago by the real clock, so its age is now just over 899 seconds,
  // still below the limit of 900.
  weather_cache().set_clock([] { return std::chrono::steady_clock::now() + std::chrono::seconds(899); });
  EXPECT_EQ(weather("OSLO", "c", false).json_dump(), first.json_dump());
  // At 900 seconds or more the entry no longer counts, and both services are asked again.
  weather_cache().set_clock([] { return std::chrono::steady_clock::now() + std::chrono::seconds(900); });
  EXPECT_EQ(weather("OSLO", "c", false).value["location"], "Elsewhere");
  EXPECT_EQ(services().take_seen().size(), 2u);
}

// One failing exchange: which city is asked for, which service's answer is spoiled, and how the
// error must begin.
struct FailureCase {
  const char* name;
  const char* city;  // nullptr: the machine's place
  const char* path;
  int status;
  const char* body;
  const char* message;  // the error text begins with it
};

TEST_F(WeatherTest, FailureMessages) {
  const char* good_place = R"({"results":[{"name":"X","latitude":1,"longitude":1}]})";
  // The message follows from the body as well as the status: an empty result list and a 500 reply
  // read the same, and a latitude given as a string counts as no coordinates.
  const FailureCase cases[] = {
      {"no results", " Atlantis ", "/v1/search", 200, R"({"results":[]})", "'Atlantis' 위치를 찾을 수 없습니다"},
      {"error reply", "Atlantis", "/v1/search", 500, R"({"error":true,"reason":"x"})",
       "'Atlantis' 위치를 찾을 수 없습니다"},
      {"no coordinates", "Atlantis", "/v1/search", 200, R"({"results":[{"name":"A","latitude":"1","longitude":2}]})",
       "위치 좌표 없음"},
      {"not json", "Atlantis", "/v1/search", 200, "<html>", "응답을 JSON으로 읽지 못했습니다: "},
      {"no location", nullptr, "/json/", 429, R"({"error":true})", "자동 위치 감지에 실패했습니다"},
      {"location not json", nullptr, "/json/", 200, "", "응답을 JSON으로 읽지 못했습니다: "},
      {"no current", "X", "/v1/forecast", 400, R"({"error":true,"reason":"bad"})", "날씨 데이터를 가져오지 못했습니다"},
      {"forecast not json", "X", "/v1/forecast", 200, "{", "응답을 JSON으로 읽지 못했습니다: "},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    services().reset();
    services().answer("/v1/search", 200, good_place);
    services().answer("/json/", 200, R"({"latitude":1,"longitude":1})");
    services().answer("/v1/forecast", 200, kCurrent);
    // Comes after the good answers because the latest answer set for a path replaces the earlier
    // one; the other services keep working.
    services().answer(c.path, c.status, c.body);
    // Refresh is true so that a cached entry cannot hide the failure.
    std::string error = error_of(weather(c.city ? Json(c.city) : Json(nullptr), "c", true));
    // Finding the text at position 0 means the error starts with it. The rest, such as the JSON
    // parser's own wording, is left open.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

// A service answering a body of hundreds of megabytes is cut off at the
// cap: the answer is an error, reached in a child whose
// address space could not hold the body and which is killed should it hang.
TEST_F(WeatherTest, HugeBodiesAreRefusedAtTheCap) {
  struct Case {
    const char* name;
    const char* city;
    const char* path;
    // Whether the server states the body's length beforehand or sends it in chunks. The cap must
    // hold in both cases, as a chunked body gives no size to check in advance.
    bool announced;
  } cases[] = {
      {"geocoding, chunked", "Lima", "/v1/search", false},
      {"location, announced", nullptr, "/json/", true},
      {"forecast, chunked", "Lima", "/v1/forecast", false},
      {"forecast, announced", "Lima", "/v1/forecast", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services().reset();
    services().answer("/v1/search", 200, R"({"results":[{"name":"Lima","latitude":1,"longitude":1}]})");
    services().answer("/json/", 200, R"({"latitude":1,"longitude":1})");
    services().answer("/v1/forecast", 200, kCurrent);
    // 300 shifted left by 20 is 314572800 bytes, or 300 MiB.
    services().answer_huge(c.path, 300u << 20, c.announced);
    // The child reports through its exit value, where 0 is a pass. A wrong answer is printed to
    // stderr, since the parent does not see the child's variables.
    auto run = test::run_capped([&] {
      std::string error = error_of(weather(c.city ? Json(c.city) : Json(nullptr), "c", true));
      if (error != "응답이 너무 큽니다") std::fprintf(stderr, "answer: %s\n", error.c_str());
      return error == "응답이 너무 큽니다" ? 0 : 1;
    });
    EXPECT_TRUE(run.passed()) << run.describe();
  }
}

TEST_F(WeatherTest, FailureStoresNothingAndRefreshNeverAnswersStale) {
  services().answer("/v1/search", 200, R"({"results":[{"name":"Lima","latitude":1,"longitude":1}]})");
  services().answer("/v1/forecast", 200, kCurrent);
  ASSERT_FALSE(weather("Lima", "c", true).is_error());
  // Valid JSON without "current", so the place is found and the failure comes from the last step.
  services().answer("/v1/forecast", 200, "{}");
  EXPECT_EQ(error_of(weather("Lima", "c", true)), "날씨 데이터를 가져오지 못했습니다");
  // The forecast service still answers "{}", so a success here can only come from the entry stored
  // by the first call.
  EXPECT_EQ(weather("Lima", "c", false).value["location"], "Lima");  // the earlier entry stays
}

TEST_F(WeatherTest, SlowServiceEndsInTheTimeOut) {
  EXPECT_EQ(weather_http_client().timeout(), std::chrono::seconds(8));
  // The handler sleeps for 1200 ms, six times this limit, so the client gives up well before the
  // answer is sent.
  weather_http_client().set_timeout(std::chrono::milliseconds(200));
  services().route("/json/", [](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    response.set_content(R"({"latitude":1,"longitude":1})", "application/json");
  });
  std::string error = error_of(weather(nullptr, "c", true));
  EXPECT_EQ(error.rfind("서버에 연결하지 못했습니다: ", 0), 0u) << error;
  // The client is shared, so the default checked above is put back for the tests that follow.
  weather_http_client().set_timeout(std::chrono::seconds(8));
}

}  // namespace
}  // namespace bm
