/*
 * Gives board tests their fixture paths, raw file bytes and direct calls into the command bodies.
 * Calls on one BoardModule share one PurState, so a test can open a board, inspect what is held
 * and close it.
 */
#pragma once
// The generated boards (make_boards.py) and a board module ready to call.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/command.h"
#include "board/pur_commands.h"
#include "board/pur_state.h"
#include "support/fake_app.h"

namespace bm::test {

inline std::string board_path(const std::string& name) { return std::string(BM_BOARD_FIXTURES) + "/" + name; }

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct BoardModule {
  FakeApp app;
  std::shared_ptr<PurState> state = std::make_shared<PurState>();

  // Shared with the app, so what a command stores is visible through state.
  BoardModule() { app.states().manage(state); }

  Reply call(Reply (*body)(CommandContext&, const Args&), bm::Json args) {
    CommandContext ctx{app, "main"};
    return body(ctx, Args(std::move(args)));
  }
  Reply open(const std::string& path) { return call(open_pur_body, {{"path", path}}); }
  Reply close(uint32_t token) { return call(close_pur_body, {{"token", token}}); }
};

}  // namespace bm::test
