// The router key in the keychain (the in-memory stand-in) and the router's
// answers from a stand-in server on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "ai/ai.h"
#include "base/keychain.h"
#include "support/body_caller.h"
#include "support/child_process.h"
#include "support/stand_in_server.h"

namespace bm {
namespace {

using test::error_of;

// Answers a reference to a server that is no fixture member, so what a test sets on it is cleared
// by reset() in SetUp and not by the fixture's end.
test::StandInServer& router() { return test::suite_stand_in(); }

// Inherits the rest of the in-memory keychain and answers false to a store, which drives
// ai_save_key into its error reply without a real keychain having to fail.
class FailingKeychain : public MemoryKeychain {
 public:
  bool store(std::string_view, std::string_view) override { return false; }
};

// The keychain entry behind provider "openrouter": the prefix "brindlemoss/ai/" and then the
// provider text as the command was given it, spaces and capitals included, as
// "brindlemoss/ai/Other Co" further down shows.
const std::string kService = "brindlemoss/ai/openrouter";

// The commands work on process-wide state (the router address in the environment, the installed
// keychain, the model cache, the HTTP client), so the fixture sets its part anew before each test.
// A test that changes the HTTP client has to put it back itself.
class AiTest : public testing::Test {
 protected:
  // The address is set again for each test because NoServerIsNoResponse overwrites it and leaves
  // it so. Tests that rely on the model cache first fill it with a refresh of their own and don't
  // count on finding it empty.
  void SetUp() override {
    ::setenv("BM_LLM_ROUTER_BASE", router().base().c_str(), 1);
    router().reset();
    keychain_ = std::make_shared<MemoryKeychain>();
    set_keychain(keychain_);
    model_cache().set_clock(nullptr);
  }
  void TearDown() override { set_keychain(nullptr); }

  Reply call(const std::string& name, const Json& payload) { return caller_.call(name, payload); }

  // The same object that is installed as the process keychain, kept here so that a test can look
  // at what a command stored or place an entry before calling one.
  std::shared_ptr<MemoryKeychain> keychain_;
  test::BodyCaller caller_{register_ai};
};

// ---- keys ----

TEST_F(AiTest, SavedKeyIsTrimmedAndCheckedFromTheKeychain) {
  // The four fields sit inside "data"; the check command unwraps that object and answers just the
  // fields, with the null limit kept as null.
  router().answer("/api/v1/key", 200, R"({"data":{"label":"sk-or…abc","usage":1.5,"limit":null,"is_free_tier":true}})");
  // White space is cut from both ends before storing, the line feed of a pasted key included: "
  // sk-good \n" is kept as "sk-good".
  EXPECT_EQ(call("ai_save_key", {{"provider", "openrouter"}, {"key", "  sk-good \n"}}).json_dump(), "null");
  EXPECT_EQ(keychain_->find(kService).value_or("<none>"), "sk-good");
  EXPECT_EQ(call("ai_has_key", {{"provider", "openrouter"}}).json_dump(), "true");

  // No key is passed, so the check has to fetch the stored one; the Authorization header below
  // shows which key went out.
  Reply info = call("ai_check_key", {{"provider", "openrouter"}});
  EXPECT_EQ(info.json_dump(), R"({"label":"sk-or…abc","usage":1.5,"limit":null,"is_free_tier":true})");
  // A single recorded request also shows that saving the key and asking whether one exists did not
  // contact the router.
  auto seen = router().take_seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/api/v1/key");
  EXPECT_EQ(seen[0].headers.find("Authorization")->second, "Bearer sk-good");
  EXPECT_EQ(seen[0].headers.find("User-Agent")->second, "brindlemoss");
}

// A key that is empty after trimming means removal, not an empty entry. The second call finds
// nothing to remove and still answers null, so clearing the field twice is no error.
TEST_F(AiTest, BlankKeyRemovesTheStoredOne) {
  ASSERT_TRUE(keychain_->store(kService, "old"));
  EXPECT_EQ(call("ai_save_key", {{"provider", "openrouter"}, {"key", "   "}}).json_dump(), "null");
  EXPECT_FALSE(keychain_->find(kService).has_value());
  EXPECT_EQ(call("ai_save_key", {{"provider", "openrouter"}, {"key", ""}}).json_dump(), "null");  // nothing stored
  EXPECT_EQ(call("ai_has_key", {{"provider", "openrouter"}}).json_dump(), "false");
}

// The question is whether an entry exists, not whether it holds text, so an empty password counts
// as a key. Neither command insists on a supported provider, and the second delete, with the entry
// already gone, answers null like the first.
TEST_F(AiTest, HasKeyCountsAnEmptyPasswordAndDeleteNeverFails) {
  ASSERT_TRUE(keychain_->store("brindlemoss/ai/Other Co", ""));
  EXPECT_EQ(call("ai_has_key", {{"provider", "Other Co"}}).json_dump(), "true");
  EXPECT_EQ(call("ai_delete_key", {{"provider", "Other Co"}}).json_dump(), "null");
  EXPECT_EQ(call("ai_has_key", {{"provider", "Other Co"}}).json_dump(), "false");
  EXPECT_EQ(call("ai_delete_key", {{"provider", "Other Co"}}).json_dump(), "null");
}

TEST_F(AiTest, KeyThatCannotBeStoredIsReported) {
  // Takes the place of the keychain from SetUp. The refused store must surface as an error, or the
  // caller would believe the key was kept.
  set_keychain(std::make_shared<FailingKeychain>());
  EXPECT_EQ(error_of(call("ai_save_key", {{"provider", "openrouter"}, {"key", "k"}})),
            "자격 증명 관리자에 키를 저장하지 못했습니다");
}

// Leaving the key out is an argument error and differs from a blank key, which removes the stored
// one.
TEST_F(AiTest, MissingArgumentsAreTheDispatchersErrors) {
  EXPECT_EQ(error_of(call("ai_save_key", {{"provider", "openrouter"}})),
            "invalid args `key` for command `ai_save_key`: command ai_save_key missing required key key");
}

// ---- key status ----

struct StatusCase {
  const char* name;
  int status;
  const char* body;
  const char* reply;  // JSON, or the error text
};

// Without "data" the fields are read from the top level, and usage 3 comes out as 3.0 because it
// is answered as a floating point number. A "data" that is present but null still wins, so the
// label beside it is ignored. A field of the wrong kind turns to null alone and does not fail the
// answer. Status 401 has its own text, while 403 and 502 share one that carries the code.
TEST_F(AiTest, KeyStatusAnswers) {
  const StatusCase cases[] = {
      {"top level", 200, R"({"label":"x","usage":3,"limit":10.5,"is_free_tier":false})",
       R"({"label":"x","usage":3.0,"limit":10.5,"is_free_tier":false})"},
      {"data null", 200, R"({"data":null,"label":"x"})",
       R"({"label":null,"usage":null,"limit":null,"is_free_tier":null})"},
      {"wrong kinds", 200, R"({"data":{"label":5,"usage":"1","limit":true,"is_free_tier":1}})",
       R"({"label":null,"usage":null,"limit":null,"is_free_tier":null})"},
      {"refused", 401, R"({"error":{"message":"No auth"}})", "API 키가 올바르지 않습니다 (401)"},
      {"forbidden", 403, R"({"error":"no"})", "확인 실패 (HTTP 403)"},
      {"server error", 502, "<html>bad gateway</html>", "확인 실패 (HTTP 502)"},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    router().answer("/api/v1/key", c.status, c.body);
    Reply reply = call("ai_check_key", {{"provider", "openrouter"}, {"key", "sk-given"}});
    // An error is compared by its text and a value by its JSON, so one expected column serves both
    // kinds of row.
    EXPECT_EQ(reply.is_error() ? reply.error : reply.json_dump(), c.reply);
  }
  EXPECT_FALSE(keychain_->find(kService).has_value());  // a given key is only tested
}

// A null key falls back to the keychain, and the missing key is reported before the provider is
// judged: "elsewhere" gets the no-key text. With a key given the provider check is reached, and it
// is case-sensitive, so "OpenRouter" is refused.
TEST_F(AiTest, KeyStatusFailures) {
  EXPECT_EQ(error_of(call("ai_check_key", {{"provider", "elsewhere"}, {"key", nullptr}})), "저장된 API 키가 없습니다");
  EXPECT_EQ(error_of(call("ai_check_key", {{"provider", "OpenRouter"}, {"key", "k"}})),
            "지원하지 않는 공급자: OpenRouter");

  router().answer("/api/v1/key", 200, "{not json");
  // Just the start of the message is compared, since the parser's own wording follows it.
  EXPECT_EQ(error_of(call("ai_check_key", {{"provider", "openrouter"}, {"key", "k"}})).rfind("응답을 JSON으로 읽지 못했습니다: ", 0), 0u);

  // Drops the requests recorded so far, so that the emptiness check at the end speaks for the next
  // call alone.
  router().take_seen();
  // Trimming can't remove a line feed in the middle of the key, and one inside a header value
  // would break the header apart. The call therefore ends in an error before anything is sent.
  std::string refused = error_of(call("ai_check_key", {{"provider", "openrouter"}, {"key", "a\nb"}}));
  EXPECT_EQ(refused.rfind("요청을 보내지 못했습니다: ", 0), 0u) << refused;
  EXPECT_EQ(refused.find("a\nb"), std::string::npos);  // the key is never shown
  EXPECT_TRUE(router().take_seen().empty());
}

// ---- models ----

const char* kModels = R"({"data":[
  {"id":"z-model","name":"Zed","context_length":8192,"pricing":{"prompt":"0.001","completion":"0.002"}},
  5, {}, {"name":"no id"}, {"id":7},
  {"id":"Alpha","context_length":1.5e3,"pricing":{"prompt":0.1}},
  {"id":"a","context_length":-4,"pricing":"free"},
  {"id":"ab","context_length":9223372036854775808},
  {"id":"a","name":"second a"}
]})";

TEST_F(AiTest, ModelListIsFilteredSortedAndCached) {
  router().answer("/api/v1/models", 200, kModels);
  Reply first = call("ai_list_models", {{"provider", "openrouter"}, {"refresh", true}});
  // Five of the nine entries remain: those without a text id are dropped. Sorting is by byte
  // value, so "Alpha" precedes "a", and the two "a" entries keep the router's order. A context
  // length must be a whole number that fits 64 signed bits: -4 stays, while 1.5e3 and
  // 9223372036854775808 (one past the maximum) become null. Prices are taken over as text, so the
  // number 0.1 becomes null too.
  EXPECT_EQ(first.json_dump(),
            R"([{"id":"Alpha","name":null,"context_length":null,"prompt_price":null,"completion_price":null},)"
            R"({"id":"a","name":null,"context_length":-4,"prompt_price":null,"completion_price":null},)"
            R"({"id":"a","name":"second a","context_length":null,"prompt_price":null,"completion_price":null},)"
            R"({"id":"ab","name":null,"context_length":null,"prompt_price":null,"completion_price":null},)"
            R"({"id":"z-model","name":"Zed","context_length":8192,"prompt_price":"0.001","completion_price":"0.002"}])");
  auto seen = router().take_seen();
  ASSERT_EQ(seen.size(), 1u);
  // No key is stored in this test, and the list is still asked for and answered.
  EXPECT_EQ(seen[0].headers.count("Authorization"), 0u);

  // Within the hour: from the cache, even after the router changed its list.
  router().answer("/api/v1/models", 200, R"({"data":[{"id":"new"}]})");
  EXPECT_EQ(call("ai_list_models", {{"provider", "openrouter"}, {"refresh", false}}).json_dump(), first.json_dump());
  EXPECT_TRUE(router().take_seen().empty());

  // A clock reading earlier than the fetch counts as age 0.
  model_cache().set_clock([] { return std::chrono::steady_clock::now() - std::chrono::hours(5); });
  EXPECT_EQ(call("ai_list_models", {{"provider", "openrouter"}, {"refresh", false}}).json_dump(), first.json_dump());

  // The clock runs 3600 seconds ahead, so a list fetched moments ago has reached the hour and is
  // asked for again although refresh is false.
  model_cache().set_clock([] { return std::chrono::steady_clock::now() + std::chrono::seconds(3600); });
  Reply later = call("ai_list_models", {{"provider", "openrouter"}, {"refresh", false}});
  EXPECT_EQ(later.json_dump(),
            R"([{"id":"new","name":null,"context_length":null,"prompt_price":null,"completion_price":null}])");
  // One request since the last take_seen: the call with the clock set back five hours sent none.
  EXPECT_EQ(router().take_seen().size(), 1u);
}

TEST_F(AiTest, RefreshAlwaysAsksAndFailuresKeepTheCache) {
  // An empty list is a valid answer and is cached like a full one, which the last part of this
  // test depends on.
  router().answer("/api/v1/models", 200, R"({"data":[]})");
  EXPECT_EQ(call("ai_list_models", {{"provider", "openrouter"}, {"refresh", true}}).json_dump(), "[]");
  EXPECT_EQ(call("ai_list_models", {{"provider", "openrouter"}, {"refresh", true}}).json_dump(), "[]");
  EXPECT_EQ(router().take_seen().size(), 2u);

  // Paired by index with the messages below: an error status, JSON cut short, a "data" that is no
  // array, and a top level that is no object.
  const std::pair<int, const char*> failures[] = {{500, R"({"error":"x"})"}, {200, "[1,2"}, {200, R"({"data":{}})"},
                                                  {200, "[]"}};
  const char* messages[] = {"서버가 오류로 답했습니다 (HTTP 500)", "응답을 JSON으로 읽지 못했습니다: ",
                            "모델 목록 형식 오류", "모델 목록 형식 오류"};
  for (size_t i = 0; i < std::size(failures); ++i) {
    router().answer("/api/v1/models", failures[i].first, failures[i].second);
    std::string error = error_of(call("ai_list_models", {{"provider", "openrouter"}, {"refresh", true}}));
    EXPECT_EQ(error.rfind(messages[i], 0), 0u) << error;
  }
  // The empty list stored first is still answered.
  EXPECT_EQ(call("ai_list_models", {{"provider", "openrouter"}, {"refresh", false}}).json_dump(), "[]");
  // A list is cached at this point, yet the unknown provider is still refused: the cache does not
  // stand in for the provider check.
  EXPECT_EQ(error_of(call("ai_list_models", {{"provider", "openRouter"}, {"refresh", false}})),
            "지원하지 않는 공급자: openRouter");
}

// A router answering a body of hundreds of megabytes is cut off at the cap:
// the answer is an error, in a child whose address space could not hold the
// body (and which is killed should it hang).
TEST_F(AiTest, HugeBodiesAreRefusedAtTheCap) {
  const Json list = {{"provider", "openrouter"}, {"refresh", true}};
  const Json check = {{"provider", "openrouter"}, {"key", "k"}};
  struct Case {
    const char* command;
    Json args;
    const char* path;
    // True when the size is told ahead of the body, so it can be refused at once; false for a
    // chunked body, whose size shows only while it is read.
    bool announced;
  } cases[] = {
      {"ai_list_models", list, "/api/v1/models", false},
      {"ai_list_models", list, "/api/v1/models", true},
      {"ai_check_key", check, "/api/v1/key", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.announced ? ", announced" : ", chunked"));
    router().reset();
    // 300u << 20 is 314572800 bytes, or 300 MiB, which still fits the 32-bit unsigned arithmetic
    // used here.
    router().answer_huge(c.path, 300u << 20, c.announced);
    auto run = test::run_capped([&] {
      std::string error = error_of(call(c.command, c.args));
      // The child reports through its exit code, which says no more than pass or fail, so an
      // unexpected answer is printed to tell what came instead.
      if (error != "응답이 너무 큽니다") std::fprintf(stderr, "answer: %s\n", error.c_str());
      return error == "응답이 너무 큽니다" ? 0 : 1;
    });
    EXPECT_TRUE(run.passed()) << run.describe();
  }
}

TEST_F(AiTest, SlowRouterEndsInTheTimeOut) {
  // Pins the normal limit of 12 seconds, the value put back at the end of the test.
  EXPECT_EQ(ai_http_client().timeout(), std::chrono::seconds(12));
  // 200 ms against a route that sleeps 1200 ms leaves a full second between giving up and the
  // server's answer, so a slow machine doesn't blur the result.
  ai_http_client().set_timeout(std::chrono::milliseconds(200));
  router().route("/api/v1/models", [](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    response.set_content(R"({"data":[]})", "application/json");
  });
  std::string error = error_of(call("ai_list_models", {{"provider", "openrouter"}, {"refresh", true}}));
  EXPECT_EQ(error.rfind("서버에 연결하지 못했습니다: ", 0), 0u) << error;
  // The client outlives the test; without this, later tests in the same process would run with the
  // 200 ms limit.
  ai_http_client().set_timeout(std::chrono::seconds(12));
}

TEST_F(AiTest, NoServerIsNoResponse) {
  ::setenv("BM_LLM_ROUTER_BASE", "http://127.0.0.1:1", 1);
  // The address was changed after the commands were registered and still counts, so it is read
  // when a command runs. A refused connection gives the same message start as a time-out.
  std::string error = error_of(call("ai_check_key", {{"provider", "openrouter"}, {"key", "k"}}));
  EXPECT_EQ(error.rfind("서버에 연결하지 못했습니다: ", 0), 0u) << error;
}

}  // namespace
}  // namespace bm
