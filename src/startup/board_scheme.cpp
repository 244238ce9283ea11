#include "startup/board_scheme.h"

#include "board/pur_scheme.h"
#include "board/pur_state.h"

namespace bm {

// The copy of a large picture must not hold up the async workers.
void serve_board_images(AppHandle& app, const SchemeRequest& request, SchemeDone done) {
  auto state = app.states().get<PurState>();
  if (!state) {
    done({404, "text/plain", {}, {}});
    return;
  }
  app.runtime().spawn_blocking([state, path = request.path, done = std::move(done)] {
    BoardImageAnswer a = answer_board_image(*state, path);
    done({a.status, a.status == 200 ? a.content_type : "text/plain", std::move(a.body), std::move(a.headers)});
  });
}

}  // namespace bm
