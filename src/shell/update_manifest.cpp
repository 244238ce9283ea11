/*
 * Decides from a manifest's JSON whether it offers a newer version and where this platform's
 * package lies. Versions are parsed strictly into numbers and pre-release identifiers, and the
 * comparison relies on that strictness. The version is judged before the package, so a manifest
 * that is not newer yields an empty offer even when it has nothing for this platform. The
 * functions share no state.
 */
#include "shell/update_manifest.h"

#include <charconv>

namespace bm {
namespace {

// Keeps empty parts, so "1..2" gives "1", "" and "2", and the callers can refuse the gap.
std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (true) {
    size_t end = text.find(sep, at);
    parts.emplace_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool identifier_ok(std::string_view s) {
  return !s.empty() &&
         s.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-") ==
             std::string_view::npos;
}

// Refuses a leading zero ("01") and, through from_chars, a value too large for the type; a lone
// "0" passes.
std::optional<unsigned long long> number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  unsigned long long value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

int compare_identifiers(const std::string& a, const std::string& b) {
  bool na = all_digits(a), nb = all_digits(b);
  if (na && nb) {
    // Without leading zeros the longer digit string is the larger number: "9" precedes "10" by
    // length, where text order would put it after.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
  }
  if (na != nb) return na ? -1 : 1;  // numeric identifiers come first
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

// A missing key and a value of another type both read as empty.
std::string text_field(const bm::Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string arch_name() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "i686";
#elif defined(__arm__)
  return "armv7";
#else
  return "unknown";
#endif
}

// Resumes behind the inserted text, so a replacement that contains `from` is not expanded again.
// `from` must not be empty.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
  // Build metadata is cut first because it may hold a dash: in "1.2.3+a-b" the dash must not open
  // a pre-release.
  text = text.substr(0, text.find('+'));
  size_t dash = text.find('-');
  auto core = split(text.substr(0, dash), '.');
  if (core.size() != 3) return std::nullopt;
  Version v;
  auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  if (dash != std::string_view::npos) {
    // The first dash alone separates, so "1.2.3-rc-1.2" gives "rc-1" and "2". A bare trailing dash
    // gives an empty identifier, which is refused.
    v.pre = split(text.substr(dash + 1), '.');
    for (const auto& id : v.pre) {
      if (!identifier_ok(id) || (all_digits(id) && !number(id))) return std::nullopt;
    }
  }
  return v;
}

int compare_versions(const Version& a, const Version& b) {
  for (auto [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}}) {
    if (x != y) return x < y ? -1 : 1;
  }
  // A release outranks its pre-releases: 1.2.0-beta precedes 1.2.0.
  if (a.pre.empty() || b.pre.empty()) return a.pre.empty() == b.pre.empty() ? 0 : a.pre.empty() ? 1 : -1;
  for (size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    if (int c = compare_identifiers(a.pre[i], b.pre[i])) return c;
  }
  // The shared identifiers are equal here, so the shorter list comes first: 1.0.0-alpha precedes
  // 1.0.0-alpha.1.
  return a.pre.size() == b.pre.size() ? 0 : a.pre.size() < b.pre.size() ? -1 : 1;
}

std::string update_target() { return "linux-" + arch_name(); }

std::string endpoint_url(std::string endpoint, const std::string& current) {
  replace_all(endpoint, "{{current_version}}", current);
  replace_all(endpoint, "{{target}}", "linux");
  replace_all(endpoint, "{{arch}}", arch_name());
  return endpoint;
}

Result<std::optional<UpdateOffer>> read_manifest(const std::string& body, const std::string& current) {
  bm::Json manifest = bm::Json::parse(body, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) {
    return Error::msg("업데이트 정보가 JSON 객체가 아닙니다");
  }
  std::string version = text_field(manifest, "version");
  auto offered = parse_version(version);
  if (!offered) return Error::msg("업데이트 정보의 버전 '" + version + "'을 읽을 수 없습니다");
  auto installed = parse_version(current);
  // An unreadable `current` skips the comparison, so any readable version is offered.
  if (installed && compare_versions(*offered, *installed) <= 0) return std::optional<UpdateOffer>();

  UpdateOffer offer;
  offer.version = version[0] == 'v' || version[0] == 'V' ? version.substr(1) : version;
  offer.date = text_field(manifest, "pub_date");
  offer.notes = text_field(manifest, "notes");
  const bm::Json* package = &manifest;
  auto platforms = manifest.find("platforms");
  // Once `platforms` is an object, the top-level url and signature no longer count, even when it
  // has no entry for this platform.
  if (platforms != manifest.end() && platforms->is_object()) {
    auto mine = platforms->find(update_target());
    package = mine != platforms->end() && mine->is_object() ? &*mine : nullptr;
  }
  if (package != nullptr) {
    offer.url = text_field(*package, "url");
    offer.signature = text_field(*package, "signature");
  }
  if (offer.url.empty() || offer.signature.empty()) {
    return Error::msg("업데이트 정보에 이 플랫폼(" + update_target() + ")의 패키지가 없습니다");
  }
  // Moved last, since `package` may point into the manifest.
  offer.raw = std::move(manifest);
  return std::optional<UpdateOffer>(std::move(offer));
}

}  // namespace bm
