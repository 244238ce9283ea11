// The setup step: clears the private temporary folder and creates the states
// the modules entered.
#include <memory>

#include "app/setup.h"
#include "app/private_files.h"

namespace bm {

void setup_app(AppHandle& app) {
  clean_private_temp_dir();
  create_module_states(app.states());
}

}  // namespace bm
