#pragma once
// The answer of the board scheme (purimg): picture <id> of the open board
// <token> at the path /<token>/<id>. Both hosts serve it: the window through
// its scheme, the loopback host under /__bm/purimg/.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/pur_state.h"

namespace bm {

struct BoardImageAnswer {
  int status = 404;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Looks the picture up and copies its bytes; 404 for every path that does
// not name a held picture.
BoardImageAnswer answer_board_image(PurState& state, std::string_view path);

}  // namespace bm
