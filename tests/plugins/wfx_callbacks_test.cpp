// What plug-ins call back: requests answered from the page, log lines.
#include "plugin_fixture.h"

namespace bm::test {
namespace {

const std::string kPlugin = test_plugin("testfs.wfx64");
const std::string kAnsi = test_plugin("ansifs.wfx64");

// The path is a single backslash, the root of the plug-in's file system.
bm::Json list_args(const std::string& plugin) { return {{"pluginPath", plugin}, {"path", "\\"}}; }

// Waits for the next wfx-request event and answers it.
bm::Json answer_next(PluginHost& host, size_t nth, bool ok, const std::string& value) {
  // Events pile up in the app, so `nth` counts from 0 over the whole test. The wait ends after
  // 2000 rounds of 10 ms, about 20 seconds.
  for (int i = 0; i < 2000 && host.app().events_named("wfx-request").size() <= nth; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  auto requests = host.app().events_named("wfx-request");
  // A request that did not come gives null instead of an index past the end.
  if (requests.size() <= nth) return nullptr;
  bm::Json request = requests[nth];
  EXPECT_EQ(host.text("wfx_answer", {{"id", request["id"]}, {"ok", ok}, {"value", value}}), "ok: null");
  return request;
}

TEST(WfxRequests, AnsweredFromThePage) {
  for (const std::string& plugin : {kPlugin, kAnsi}) {
    PluginHost host;
    // After "ask list" come the kind, the buffer size, title, text and the value proposed; an
    // underscore stands for a blank.
    host.script({"rootname Remote", "ask list 2 64 Log_in Your_name? proposed", "ask list 6 4 Pass word? old",
                 "ask list 9 64 Sure? Really? unchanged", "ask list 9 64 Sure? Really? unchanged"});
    // The listing is not answered until its four requests are, so it has to run beside the test.
    auto listing = host.start("wfx_list", list_args(plugin));
    bm::Json first = answer_next(host, 0, true, "typed name");
    // The id is a running number, so it is taken out before the exact comparison.
    first.erase("id");
    EXPECT_EQ(first.dump(),
              R"({"kind":2,"plugin":"Remote","title":"Log in","text":"Your name?","value":"proposed"})");
    answer_next(host, 1, true, "secret");    // longer than the buffer: cut
    bm::Json yes_no = answer_next(host, 2, false, "ignored");
    EXPECT_EQ(yes_no["value"], "");          // message kinds propose nothing
    answer_next(host, 3, true, "ignored");
    EXPECT_EQ(outcome(listing.get()), "ok: []");
    auto asked = host.recorded("asked");
    ASSERT_EQ(asked.size(), 4u) << plugin;
    EXPECT_EQ(asked[0], "asked kind=2 result=1 value=typed name thread=wfx");
    // A buffer of 4 holds three characters and the NUL, so "secret" arrives as "sec".
    EXPECT_EQ(asked[1], "asked kind=6 result=1 value=sec thread=wfx");
    EXPECT_EQ(asked[2], "asked kind=9 result=0 value=unchanged thread=wfx");  // buffer untouched
    // For this kind only the result tells yes from no; the value sent along is dropped even when
    // the answer is ok.
    EXPECT_EQ(asked[3], "asked kind=9 result=1 value=unchanged thread=wfx");
    // A second answer to an answered id is ignored.
    EXPECT_EQ(host.text("wfx_answer", {{"id", 1}, {"ok", true}, {"value", "late"}}), "ok: null");
  }
}

TEST(WfxRequests, CancelledWhenThePageGoesAway) {
  PluginHost host;
  host.script({"ask list 2 64 Name? Name? x"});
  auto listing = host.start("wfx_list", list_args(kPlugin));
  // The page may go away only once the request is out, or the test would not show an open one
  // being cancelled.
  for (int i = 0; i < 2000 && host.app().events_named("wfx-request").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  host.app().page_goes_away();
  // The listing itself does not fail: the plug-in is told 0, as for a refusal, and finishes
  // normally.
  EXPECT_EQ(outcome(listing.get()), "ok: []");
  // The buffer still holds the proposed x.
  EXPECT_EQ(host.recorded("asked"), (std::vector<std::string>{"asked kind=2 result=0 value=x thread=wfx"}));
  // The late answer of the page that went away reaches nobody.
  EXPECT_EQ(host.text("wfx_answer", {{"id", 1}, {"ok", true}, {"value", "late"}}), "ok: null");
}

TEST(WfxLog, OnlyConnectDisconnectAndErrorLinesReachThePage) {
  PluginHost host;
  host.script({"rootname Remote", "log list 1 connected", "log list 3 chatter", "log list 6 broken_pipe",
               "log list 2 bye"});
  EXPECT_EQ(host.text("wfx_list", list_args(kPlugin)), "ok: []");
  auto lines = host.app().events_named("wfx-log");
  // Four lines were logged; the one of type 3 is dropped, and the others keep their order.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].dump(), R"({"plugin":"Remote","msgType":1,"text":"connected"})");
  EXPECT_EQ(lines[1].dump(), R"({"plugin":"Remote","msgType":6,"text":"broken pipe"})");
  EXPECT_EQ(lines[2]["msgType"], 2);
}

}  // namespace
}  // namespace bm::test
