/*
 * Pins down the context that create_app_context() builds and the rules for which window may run
 * which operation. Each context test builds its own and looks at the context or at the error text.
 * The permission test asks the default set about a window label, an operation family and an
 * operation, and the glob test covers star patterns alone. Both walk a table and print the row
 * that fails.
 */
#include "webui/context.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace bm {
namespace {

TEST(AppContext, MainWindowAsConfigured) {
  auto built = create_app_context();
  ASSERT_TRUE(built.context) << built.error;
  const AppContext& ctx = *built.context;
  EXPECT_EQ(ctx.identity.product_name, "brindlemoss");
  EXPECT_EQ(ctx.identity.version, "0.186.0");
  EXPECT_EQ(ctx.identity.identifier, "com.brindlemoss.app");
  ASSERT_EQ(ctx.windows.size(), 1u);
  const WindowConfig& w = ctx.windows.front();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.page, "index.html");
  EXPECT_EQ(w.title, "brindlemoss");
  EXPECT_EQ(std::pair(w.width, w.height), std::pair(1320, 840));
  EXPECT_EQ(std::pair(w.min_width, w.min_height), std::pair(900, 560));
  EXPECT_TRUE(w.center && w.transparent && w.resizable && w.visible && w.focused && w.drag_drop);
  EXPECT_FALSE(w.decorations || w.maximized || w.fullscreen || w.always_on_bottom);
  EXPECT_EQ(ctx.file_scope, "**");
  EXPECT_EQ(std::pair(ctx.icon.width, ctx.icon.height), std::pair(32, 32));
  // Four bytes a pixel: 32 * 32 * 4 = 4096.
  EXPECT_EQ(ctx.icon.rgba.size(), 4096u);
}

TEST(AppContext, UpdaterSettingsAreData) {
  auto built = create_app_context();
  ASSERT_TRUE(built.context);
  const UpdaterSettings& u = built.context->updater;
  ASSERT_EQ(u.endpoints.size(), 1u);
  const std::string& url = u.endpoints.front();
  EXPECT_EQ(url.rfind("https://", 0), 0u);
  // The expected ending is 24 characters long. On a shorter url the subtraction would wrap and
  // substr would throw.
  EXPECT_EQ(url.substr(url.size() - 24), "/brindlemoss/latest.json");
  EXPECT_EQ(u.public_key.size(), 152u);
  EXPECT_EQ(u.install_mode, "passive");
}

TEST(AppContext, TestHookMakesTheBuildFail) {
  ::setenv("BM_TEST_FAIL_CONTEXT", "1", 1);
  // The variable is set around this one build: left set, it would reach later tests in the same
  // process.
  auto built = create_app_context();
  ::unsetenv("BM_TEST_FAIL_CONTEXT");
  EXPECT_FALSE(built.context);
  EXPECT_FALSE(built.error.empty());
}

TEST(Permissions, GrantsByWindowLabel) {
  PermissionSet set = PermissionSet::application_default();
  EXPECT_EQ(set.operation_count(), 117u);
  struct Case {
    const char* window;
    const char* family;
    const char* op;
    bool allowed;
  };
  // Labels match whole and by case, so mainx and Main get nothing. viewerwin- passes with nothing
  // after its dash, but viewerwin without the dash is refused.
  const Case cases[] = {
      {"main", "app", "version", true},
      {"main", "window", "start_dragging", true},
      {"viewer", "event", "listen", true},
      {"viewerwin-17-1", "window", "close", true},
      {"viewerwin-17-1", "webview", "set_webview_zoom", true},
      {"viewerwin-", "event", "emit", true},
      {"main", "window", "set_title", false},
      {"main", "window", "set_decorations", false},
      {"viewerwin-17-1", "window", "set_title", false},
      {"other", "event", "listen", false},
      {"other", "app", "version", false},
      {"viewerwin", "event", "listen", false},
      {"mainx", "window", "close", false},
      {"Main", "window", "close", false},
      {"main", "shell", "execute", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(set.allows(c.window, c.family, c.op), c.allowed)
        << c.window << " " << c.family << "|" << c.op;
  }
}

TEST(GlobMatch, StarMatchesAnyRun) {
  // In a*b*c the first star takes XX and the second YY; without the closing c there is no match.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"viewerwin-*", "viewerwin-1-2", true}, {"viewerwin-*", "viewerwin-", true},
      {"viewerwin-*", "viewerwin", false},    {"*", "", true},
      {"a*b*c", "aXXbYYc", true},             {"a*b*c", "aXXbYY", false},
      {"main", "main", true},                 {"main", "main2", false},
  };
  for (const auto& [pattern, text, expected] : cases) {
    EXPECT_EQ(glob_match(pattern, text), expected) << pattern << " ~ " << text;
  }
}

}  // namespace
}  // namespace bm
