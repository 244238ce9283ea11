#pragma once
// A body table that keeps what the modules enter, so tests can call bodies
// as the dispatcher would.
#include <map>
#include <string>

#include "base/module_setup.h"

namespace bm::test {

class RecordingTable : public ModuleSetup {
 public:
  void add(std::string_view name, CommandBody body) override { bodies[std::string(name)] = body; }
  std::map<std::string, CommandBody> bodies;
};

}  // namespace bm::test
