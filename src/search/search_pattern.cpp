#include "search/search_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <utility>

namespace bm::search {
namespace {

// Enough for any sane pattern on a 16 MiB text; a pathological one gives up.
constexpr uint32_t kMatchLimit = 50'000'000;
constexpr uint32_t kDepthLimit = 1'000'000;
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 4 * 1024 * 1024;

std::string pcre2_message(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

}  // namespace

struct Pattern::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_data* match_data = nullptr;
  pcre2_match_context* context = nullptr;
  pcre2_jit_stack* jit_stack = nullptr;

  ~Impl() {
    pcre2_jit_stack_free(jit_stack);
    pcre2_match_context_free(context);
    pcre2_match_data_free(match_data);
    pcre2_code_free(code);
  }
};

Pattern::Pattern(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;
Pattern::~Pattern() = default;

Result<Pattern> Pattern::compile(std::string_view source, PatternFlags flags) {
  // $ means the end of the text (not also before a final line feed), as in
  // the usual reading of patterns; '.' never matches a line feed.
  uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY;
  if (flags.caseless) options |= PCRE2_CASELESS;
  if (flags.multiline) options |= PCRE2_MULTILINE;
  pcre2_compile_context* compile_context = pcre2_compile_context_create(nullptr);
  if (compile_context == nullptr) return Error::msg("out of memory");
  pcre2_set_newline(compile_context, PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), options,
                                   &error, &offset, compile_context);
  pcre2_compile_context_free(compile_context);
  if (code == nullptr) return Error::msg(pcre2_message(error) + " at offset " + std::to_string(offset));

  auto impl = std::make_unique<Impl>();
  impl->code = code;
  impl->match_data = pcre2_match_data_create(1, nullptr);
  impl->context = pcre2_match_context_create(nullptr);
  if (impl->match_data == nullptr || impl->context == nullptr) return Error::msg("out of memory");
  pcre2_set_match_limit(impl->context, kMatchLimit);
  pcre2_set_depth_limit(impl->context, kDepthLimit);
  // Without JIT (a system that forbids executable memory) matching falls
  // back to the interpreter by itself.
  if (pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0) {
    impl->jit_stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    if (impl->jit_stack != nullptr) pcre2_jit_stack_assign(impl->context, nullptr, impl->jit_stack);
  }
  return Pattern(std::move(impl));
}

bool Pattern::found_in(std::string_view subject) {
  int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                       PCRE2_NO_UTF_CHECK, impl_->match_data, impl_->context);
  // Negative: no match, or a limit was reached; both read as not found.
  return rc >= 0;
}

}  // namespace bm::search
