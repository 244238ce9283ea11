#include "net/net_keys.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "base/base64.h"
#include "base/os_error.h"
#include "base/utf8.h"

namespace bm::net {

namespace {

constexpr const char* kEncrypted = "암호로 보호된 키입니다 (암호 없는 키만 쓸 수 있습니다)";

std::string strip_space(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') out.push_back(c);
  }
  return out;
}

// Key files break their base64 into lines.
std::optional<std::string> base64_decode_lines(std::string_view text) { return base64_decode(strip_space(text)); }

// Reads the SSH wire format: uint32 lengths before strings.
class WireReader {
 public:
  explicit WireReader(std::string_view data) : data_(data) {}
  std::optional<std::string> string() {
    auto n = u32();
    if (!n || *n > data_.size() - pos_) return std::nullopt;
    std::string out(data_.substr(pos_, *n));
    pos_ += *n;
    return out;
  }
  std::optional<uint32_t> u32() {
    if (data_.size() - pos_ < 4) return std::nullopt;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data_[pos_ + i]);
    pos_ += 4;
    return v;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

void put_u32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}
void put_string(std::string& out, std::string_view s) {
  put_u32(out, static_cast<uint32_t>(s.size()));
  out.append(s);
}

bool openssh_key_encrypted(std::string_view text) {
  constexpr std::string_view begin = "-----BEGIN OPENSSH PRIVATE KEY-----";
  constexpr std::string_view end = "-----END OPENSSH PRIVATE KEY-----";
  auto b = text.find(begin);
  auto e = text.find(end);
  if (b == std::string_view::npos || e == std::string_view::npos || e < b) return false;
  auto blob = base64_decode_lines(text.substr(b + begin.size(), e - b - begin.size()));
  constexpr std::string_view magic{"openssh-key-v1\0", 15};
  if (!blob || blob->compare(0, magic.size(), magic) != 0) return false;
  WireReader r(std::string_view(*blob).substr(magic.size()));
  auto cipher = r.string();
  return cipher && *cipher != "none";
}

bool pem_key_encrypted(std::string_view text) {
  return text.find("Proc-Type: 4,ENCRYPTED") != std::string_view::npos ||
         text.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string_view::npos;
}

// ---- PuTTY key files -------------------------------------------------------

struct PuttyFile {
  int version = 0;
  std::string algorithm;
  std::string encryption;
  std::string comment;
  std::string public_blob;
  std::string private_blob;
  std::string mac_hex;
};

std::optional<std::string> header_value(std::istringstream& in, std::string_view name) {
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.compare(0, name.size(), name) != 0 || line.compare(name.size(), 2, ": ") != 0) return std::nullopt;
  return line.substr(name.size() + 2);
}

std::optional<std::string> base64_lines(std::istringstream& in, std::string_view name) {
  auto count = header_value(in, name);
  if (!count || count->empty() || count->size() > 4) return std::nullopt;
  int lines = std::stoi(*count);
  std::string text, line;
  for (int i = 0; i < lines; ++i) {
    if (!std::getline(in, line)) return std::nullopt;
    text += line;
  }
  return base64_decode_lines(text);
}

Result<PuttyFile> parse_putty(const std::string& text) {
  std::istringstream in(text);
  PuttyFile f;
  std::string first;
  std::getline(in, first);
  if (!first.empty() && first.back() == '\r') first.pop_back();
  for (int v : {2, 3}) {
    std::string prefix = "PuTTY-User-Key-File-" + std::to_string(v) + ": ";
    if (first.compare(0, prefix.size(), prefix) == 0) {
      f.version = v;
      f.algorithm = first.substr(prefix.size());
    }
  }
  if (f.version == 0) return Error::msg("지원하지 않는 PuTTY 키 형식입니다");
  auto encryption = header_value(in, "Encryption");
  if (!encryption) return Error::msg("PuTTY 키 파일이 손상되었습니다");
  if (*encryption != "none") return Error::msg(kEncrypted);
  auto comment = header_value(in, "Comment");
  auto pub = base64_lines(in, "Public-Lines");
  auto priv = base64_lines(in, "Private-Lines");
  auto mac = header_value(in, "Private-MAC");
  if (!comment || !pub || !priv || !mac) return Error::msg("PuTTY 키 파일이 손상되었습니다");
  f.encryption = *encryption;
  f.comment = *comment;
  f.public_blob = *pub;
  f.private_blob = *priv;
  f.mac_hex = *mac;
  return f;
}

std::string to_hex(const unsigned char* data, unsigned size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < size; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 15]);
  }
  return out;
}

// Version 2 signs with HMAC-SHA-1 under SHA-1 of a fixed text (and the empty
// pass phrase); version 3 with HMAC-SHA-256 under the empty key.
bool putty_mac_matches(const PuttyFile& f) {
  std::string data;
  put_string(data, f.algorithm);
  put_string(data, f.encryption);
  put_string(data, f.comment);
  put_string(data, f.public_blob);
  put_string(data, f.private_blob);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned mac_size = 0;
  if (f.version == 2) {
    constexpr std::string_view label = "putty-private-key-file-mac-key";
    unsigned char key[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(label.data()), label.size(), key);
    HMAC(EVP_sha1(), key, sizeof key, reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac,
         &mac_size);
  } else {
    static const unsigned char empty = 0;
    HMAC(EVP_sha256(), &empty, 0, reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac,
         &mac_size);
  }
  std::string want = f.mac_hex;
  for (char& c : want) c = static_cast<char>(c >= 'A' && c <= 'F' ? c + 32 : c);
  return to_hex(mac, mac_size) == want;
}

// The type-specific part of an OpenSSH private section.
Result<std::string> openssh_private_fields(const PuttyFile& f) {
  WireReader pub(f.public_blob);
  WireReader priv(f.private_blob);
  auto type = pub.string();
  if (!type || *type != f.algorithm) return Error::msg("PuTTY 키 파일이 손상되었습니다");
  std::string out;
  put_string(out, *type);
  if (*type == "ssh-rsa") {
    auto e = pub.string(), n = pub.string();
    auto d = priv.string(), p = priv.string(), q = priv.string(), iqmp = priv.string();
    if (!e || !n || !d || !p || !q || !iqmp) return Error::msg("PuTTY 키 파일이 손상되었습니다");
    for (const auto* part : {&n, &e, &d, &iqmp, &p, &q}) put_string(out, **part);
    return out;
  }
  if (*type == "ssh-ed25519") {
    auto pk = pub.string();
    auto sk = priv.string();
    if (!pk || !sk || pk->size() != 32 || sk->size() != 32) return Error::msg("PuTTY 키 파일이 손상되었습니다");
    put_string(out, *pk);
    put_string(out, *sk + *pk);
    return out;
  }
  if (type->rfind("ecdsa-sha2-", 0) == 0) {
    auto curve = pub.string(), point = pub.string();
    auto d = priv.string();
    if (!curve || !point || !d) return Error::msg("PuTTY 키 파일이 손상되었습니다");
    put_string(out, *curve);
    put_string(out, *point);
    put_string(out, *d);
    return out;
  }
  return Error::msg("지원하지 않는 키 종류입니다: " + *type);
}

}  // namespace

Result<std::string> putty_key_to_openssh(const std::string& text) {
  auto file = parse_putty(text);
  if (!file) return file.error();
  const PuttyFile& f = file.value();
  if (!putty_mac_matches(f)) return Error::msg("PuTTY 키 파일의 검증 값이 맞지 않습니다 (손상된 파일)");
  auto fields = openssh_private_fields(f);
  if (!fields) return fields.error();

  std::string section;
  put_u32(section, 0x62726d73);  // two equal check words
  put_u32(section, 0x62726d73);
  section += fields.value();
  put_string(section, f.comment);
  for (char pad = 1; section.size() % 8 != 0; ++pad) section.push_back(pad);

  std::string blob("openssh-key-v1\0", 15);
  put_string(blob, "none");
  put_string(blob, "none");
  put_string(blob, "");
  put_u32(blob, 1);
  put_string(blob, f.public_blob);
  put_string(blob, section);

  std::string b64 = base64_encode(blob);
  std::string pem = "-----BEGIN OPENSSH PRIVATE KEY-----\n";
  for (size_t i = 0; i < b64.size(); i += 70) pem += b64.substr(i, 70) + "\n";
  pem += "-----END OPENSSH PRIVATE KEY-----\n";
  return pem;
}

Result<PrivateKey> read_private_key(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error::msg(os_error_text(errno));
  std::ostringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  if (!is_valid_utf8(text)) return Error::msg("키 파일이 UTF-8 텍스트가 아닙니다");

  if (text.rfind("PuTTY-User-Key-File-", 0) == 0) {
    auto converted = putty_key_to_openssh(text);
    if (!converted) return converted.error();
    text = std::move(converted).value();
  } else if (openssh_key_encrypted(text) || pem_key_encrypted(text)) {
    return Error::msg(kEncrypted);
  }
  ssh_key key = nullptr;
  if (ssh_pki_import_privkey_base64(text.c_str(), nullptr, nullptr, nullptr, &key) != SSH_OK || key == nullptr) {
    return Error::msg("개인키 형식을 읽을 수 없습니다 (OpenSSH, PEM, PuTTY 키 파일만 읽습니다)");
  }
  return PrivateKey(key);
}

}  // namespace bm::net
