#pragma once
// Calls the remote commands as the dispatcher would, on a fake application
// with a job registry and an in-memory keychain.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/jobs.h"
#include "base/module_setup.h"
#include "base/keychain.h"
#include "net/net.h"
#include "support/fake_app.h"

namespace bm::net::test {

// Hears every event; a test may act on one (cancel a job at a given point).
class WatchingApp : public bm::test::FakeApp {
 public:
  void emit(const std::string& event, const bm::Json& payload) override {
    bm::test::FakeApp::emit(event, payload);
    if (on_event) on_event(event, payload);
  }
  std::function<void(const std::string&, const bm::Json&)> on_event;
};

class Commands : public ModuleSetup {
 public:
  Commands() {
    register_net(*this);
    app.states().manage(std::make_shared<JobRegistry>());
    set_keychain(keychain);
  }
  void add(std::string_view name, CommandBody body) override { bodies_[std::string(name)] = std::move(body); }

  Reply call(const std::string& name, bm::Json args) {
    CommandContext ctx{app, "main"};
    return bodies_.at(name)(ctx, Args(std::move(args)));
  }
  // The answer of a command that must succeed.
  bm::Json ok(const std::string& name, bm::Json args) {
    Reply r = call(name, std::move(args));
    EXPECT_FALSE(r.is_error()) << name << ": " << r.error;
    return r.value;
  }
  // The error text of a command that must fail.
  std::string error(const std::string& name, bm::Json args) {
    Reply r = call(name, std::move(args));
    EXPECT_TRUE(r.is_error()) << name << " answered " << r.json_dump();
    return r.error;
  }

  void register_connection(const std::string& id, const std::string& protocol, uint16_t port,
                           const std::string& user, const std::string& auth = "password",
                           bm::Json key_path = nullptr, bm::Json root = nullptr) {
    ok("net_register", {{"config",
                         {{"id", id},
                          {"protocol", protocol},
                          {"host", "127.0.0.1"},
                          {"port", port},
                          {"username", user},
                          {"authType", auth},
                          {"keyPath", key_path},
                          {"remoteRoot", root}}}});
  }

  WatchingApp app;
  std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();

 private:
  std::map<std::string, CommandBody> bodies_;
};

// One set of commands for the whole program: the fake application's pool
// would otherwise be joined after every test.
inline Commands& shared_commands() {
  static auto* commands = new Commands();
  return *commands;
}

inline std::vector<std::string> names_of(const bm::Json& listing) {
  std::vector<std::string> names;
  for (const auto& e : listing) names.push_back(e.at("name").get<std::string>());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace bm::net::test
