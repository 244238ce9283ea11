/*
 * Reads stored and Deflate entries from the archive's descriptor, undoing traditional or AES
 * encryption on the way. The caller first asks whether the method is handled; the opening step
 * then strips the encryption header from the packed range, tests the password against it and
 * builds a reader over the rest. Each read fetches packed bytes, decrypts them in place, inflates
 * if needed, and updates a running checksum and size. MAC, checksum and size are judged only by
 * the read that finds the end, so a caller must read until 0 before taking the data as complete.
 */
#include "zipfs/zipfs_data.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/os_error.h"

namespace bm::zipfs {

namespace {

constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflate = 8;
constexpr uint16_t kExtraAes = 0x9901;
constexpr size_t kTradHeader = 12;
constexpr size_t kAesVerifier = 2;
constexpr size_t kAesMac = 10;
constexpr int kAesIterations = 1000;
constexpr size_t kChunk = 256 * 1024;

const char* const kBadChecksum = "invalid Zip archive: Invalid checksum";

struct AesField {
  uint16_t vendor_version;  // 1: AE-1 (checksum kept), 2: AE-2 (checksum 0)
  uint8_t strength;         // 1, 2, 3: 128, 192, 256 bits
  uint16_t method;          // the method of the data under the encryption
};

// Takes the first AES extra block of at least 7 bytes. Numbers are little-endian and bytes 2 and 3
// are not looked at: with p[0..1] = 02 00, p[4] = 03 and p[5..6] = 08 00 the result is version 2,
// strength 3, method 8 (Deflate).
std::optional<AesField> aes_field(const zipcd::CentralEntry& entry) {
  for (const auto& block : zipcd::extra_blocks(entry.extra)) {
    if (block.id != kExtraAes || block.data.size() < 7) continue;
    const auto* p = reinterpret_cast<const unsigned char*>(block.data.data());
    return AesField{static_cast<uint16_t>(p[0] | (p[1] << 8)), p[4], static_cast<uint16_t>(p[5] | (p[6] << 8))};
  }
  return std::nullopt;
}

uint16_t data_method(const zipcd::CentralEntry& entry) {
  if (entry.method != zipcd::kMethodAes) return entry.method;
  auto aes = aes_field(entry);
  // An AES entry without a usable field gets a value that is neither stored nor Deflate, so
  // reads_itself turns it down.
  return aes ? aes->method : 0xFFFF;
}

// Loops because pread may return fewer bytes than asked; 0 means the file ends too early. pread
// leaves the descriptor's position alone, so several readers can share one fd.
Status read_exact(int fd, uint64_t offset, unsigned char* out, size_t length) {
  while (length > 0) {
    ssize_t n = ::pread(fd, out, length, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error::msg("i/o error: " + os_error_text(errno));
    if (n == 0) return Error::msg("i/o error: failed to fill whole buffer");
    out += n;
    offset += static_cast<uint64_t>(n);
    length -= static_cast<size_t>(n);
  }
  return {};
}

// Decrypts data in place as it streams by.
class Decryptor {
 public:
  virtual ~Decryptor() = default;
  // The state moves on with every byte, so data has to arrive in file order and each byte once.
  // How it is cut into pieces makes no difference.
  virtual void decrypt(unsigned char* data, size_t length) = 0;
  // Called at the end of the data; a failure means damaged data.
  virtual Status finish() { return {}; }
};

class TraditionalDecryptor final : public Decryptor {
 public:
  explicit TraditionalDecryptor(const std::string& password) {
    for (unsigned char c : password) update(c);
  }
  void decrypt(unsigned char* data, size_t length) override {
    for (size_t i = 0; i < length; ++i) {
      // Masking to 16 bits keeps the product below within 32 bits: at most 65535 * 65534.
      uint32_t temp = (keys_[2] | 2) & 0xFFFF;
      data[i] ^= static_cast<unsigned char>((temp * (temp ^ 1)) >> 8);
      // The keys advance on the plain byte, so this has to follow the XOR.
      update(data[i]);
    }
  }

 private:
  // One bare CRC-32 step. zlib's crc32() inverts the value before and after, which would give
  // different keys.
  static uint32_t crc_byte(uint32_t crc, unsigned char b) {
    static const auto table = [] {
      std::array<uint32_t, 256> t{};
      for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
      }
      return t;
    }();
    return table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  }
  void update(unsigned char c) {
    // Each key feeds the next with its new value, so the order of these three lines is part of the
    // cipher. Overflow wraps modulo 2^32, as the cipher expects.
    keys_[0] = crc_byte(keys_[0], c);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
    keys_[2] = crc_byte(keys_[2], static_cast<unsigned char>(keys_[1] >> 24));
  }
  uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

class AesDecryptor final : public Decryptor {
 public:
  ~AesDecryptor() override {
    // OpenSSL's free functions accept null, so this also cleans up after a start that stopped
    // halfway.
    EVP_CIPHER_CTX_free(cipher_);
    EVP_MAC_CTX_free(mac_);
    EVP_MAC_free(mac_algorithm_);
  }

  // Derives the keys; false when the password's verifier does not match.
  Result<bool> start(const std::string& password, const std::vector<unsigned char>& salt, const unsigned char* verifier,
                     size_t key_length) {
    // Holds the cipher key, the MAC key and the verifier, in that order. For a 32-byte key that is
    // 66 bytes: 0-31, 32-63 and 64-65.
    std::vector<unsigned char> derived(2 * key_length + kAesVerifier);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), kAesIterations, EVP_sha1(), static_cast<int>(derived.size()),
                          derived.data()) != 1) {
      return Error::msg("unsupported Zip archive: AES key derivation failed");
    }
    // With only two bytes to compare, about one wrong password in 65536 passes here; the MAC check
    // in finish then reports it as a bad checksum.
    if (std::memcmp(derived.data() + 2 * key_length, verifier, kAesVerifier) != 0) return false;
    // ECB is used on single counter blocks because OpenSSL's own CTR mode counts big-endian,
    // unlike this format. Counter mode always encrypts the counter, so decryption needs the
    // encrypt direction too.
    const EVP_CIPHER* kind = key_length == 16 ? EVP_aes_128_ecb() : key_length == 24 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    cipher_ = EVP_CIPHER_CTX_new();
    mac_algorithm_ = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    mac_ = mac_algorithm_ != nullptr ? EVP_MAC_CTX_new(mac_algorithm_) : nullptr;
    char digest[] = "SHA1";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
    if (cipher_ == nullptr || mac_ == nullptr || EVP_EncryptInit_ex(cipher_, kind, nullptr, derived.data(), nullptr) != 1 ||
        EVP_MAC_init(mac_, derived.data() + key_length, key_length, params) != 1) {
      return Error::msg("unsupported Zip archive: AES is not available");
    }
    EVP_CIPHER_CTX_set_padding(cipher_, 0);
    return true;
  }

  void expect_mac(const unsigned char* mac) { std::memcpy(expected_mac_, mac, kAesMac); }

  void decrypt(unsigned char* data, size_t length) override {
    // The MAC covers the encrypted bytes, so it has to see them before the XOR changes them.
    EVP_MAC_update(mac_, data, length);
    for (size_t i = 0; i < length; ++i) {
      // used_ survives between calls. A first piece of 20 bytes uses one whole block and 4 bytes
      // of the next, and the following piece goes on at byte 4.
      if (used_ == 16) next_block();
      data[i] ^= stream_[used_++];
    }
  }

  Status finish() override {
    unsigned char mac[EVP_MAX_MD_SIZE];
    size_t mac_length = 0;
    // The archive keeps only the first 10 bytes of the 20-byte HMAC-SHA1, so only those are
    // compared.
    if (EVP_MAC_final(mac_, mac, &mac_length, sizeof mac) != 1 || mac_length < kAesMac ||
        CRYPTO_memcmp(mac, expected_mac_, kAesMac) != 0) {
      return Error::msg(kBadChecksum);
    }
    return {};
  }

 private:
  // The counter is little-endian and starts at 1.
  void next_block() {
    ++counter_;
    unsigned char block[16] = {};
    // Counter 1 gives 01 00 00 and so on, 256 gives 00 01 00; the upper eight bytes stay zero.
    for (int i = 0; i < 8; ++i) block[i] = static_cast<unsigned char>(counter_ >> (8 * i));
    int out_length = 0;
    EVP_EncryptUpdate(cipher_, stream_, &out_length, block, sizeof block);
    used_ = 0;
  }

  EVP_CIPHER_CTX* cipher_ = nullptr;
  EVP_MAC* mac_algorithm_ = nullptr;
  EVP_MAC_CTX* mac_ = nullptr;
  uint64_t counter_ = 0;
  unsigned char stream_[16] = {};
  // Starts as if a block were used up, so the first byte makes next_block run.
  size_t used_ = 16;
  unsigned char expected_mac_[kAesMac] = {};
};

// Streams one entry over a borrowed descriptor, which has to stay open while this object is read.
class DirectEntryData final : public EntryData {
 public:
  DirectEntryData(int fd, uint64_t offset, uint64_t length, uint16_t method, std::unique_ptr<Decryptor> decryptor,
                  std::optional<uint32_t> expected_crc, uint64_t expected_size)
      : fd_(fd), offset_(offset), left_(length), method_(method), decryptor_(std::move(decryptor)),
        expected_crc_(expected_crc), expected_size_(expected_size) {
    if (method_ == kDeflate) {
      std::memset(&stream_, 0, sizeof stream_);
      // Negative window bits mean raw Deflate without a zlib header, as ZIP stores it. A
      // constructor cannot answer an error, so a failed start is remembered and reported by the
      // first read.
      inflating_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
    }
  }
  ~DirectEntryData() override {
    if (inflating_) inflateEnd(&stream_);
  }

  Result<size_t> read(char* out, size_t capacity) override {
    // Zero capacity is answered here because a result of 0 further down counts as the end of the
    // data and starts the final checks.
    if (done_ || capacity == 0) return size_t{0};
    auto got = method_ == kStored ? read_stored(out, capacity) : read_deflated(out, capacity);
    if (!got) return got;
    // Data beyond the declared size ends the entry at once: a stream that
    // inflates past it would otherwise fill the disk before the checksum fails.
    if (got.value() > expected_size_ - produced_) return Error::msg(kLongerThanDeclared);
    if (got.value() > 0) {
      crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(out), static_cast<uInt>(got.value()));
      // Grows only after the limit check above, so expected_size_ - produced_ cannot wrap below
      // zero.
      produced_ += got.value();
      return got;
    }
    done_ = true;
    if (decryptor_) {
      if (auto finished = decryptor_->finish(); !finished) return finished.error();
    }
    // Data that ends short of the declared size fails here too. Without an expected checksum
    // (AE-2), the MAC checked just before vouches for the content.
    if (produced_ != expected_size_ || (expected_crc_ && *expected_crc_ != crc_)) return Error::msg(kBadChecksum);
    return size_t{0};
  }

 private:
  // Delivers the next packed bytes, already decrypted, and 0 once the range is used up. Capping by
  // left_ keeps it from running into the MAC or the next entry.
  Result<size_t> fill(unsigned char* out, size_t capacity) {
    size_t piece = left_ < capacity ? static_cast<size_t>(left_) : capacity;
    if (piece == 0) return size_t{0};
    if (auto status = read_exact(fd_, offset_, out, piece); !status) return status.error();
    if (decryptor_) decryptor_->decrypt(out, piece);
    offset_ += piece;
    left_ -= piece;
    return piece;
  }

  Result<size_t> read_stored(char* out, size_t capacity) { return fill(reinterpret_cast<unsigned char*>(out), capacity); }

  Result<size_t> read_deflated(char* out, size_t capacity) {
    if (!inflating_) return Error::msg("i/o error: the decompressor could not start");
    if (ended_) return size_t{0};
    stream_.next_out = reinterpret_cast<Bytef*>(out);
    // zlib counts in uInt, so a larger buffer is filled only in part; the caller simply gets a
    // shorter read.
    stream_.avail_out = static_cast<uInt>(capacity < (1u << 30) ? capacity : (1u << 30));
    uInt wanted = stream_.avail_out;
    // Goes on until some output appears, because returning 0 would be taken for the end of the
    // entry. Input that yields nothing yet just leads to another round.
    while (stream_.avail_out == wanted) {
      if (stream_.avail_in == 0) {
        // No larger than the packed data: most entries are small, and a
        // buffer is filled with zeros before it is read into.
        if (input_.empty()) input_.resize(static_cast<size_t>(std::min<uint64_t>(kChunk, std::max<uint64_t>(left_, 1))));
        auto got = fill(input_.data(), input_.size());
        if (!got) return got;
        stream_.next_in = input_.data();
        stream_.avail_in = static_cast<uInt>(got.value());
        // The packed data ran out before the stream's end mark. Without this return the loop would
        // spin with no input.
        if (got.value() == 0) return Error::msg("i/o error: corrupt deflate stream");
      }
      int rc = inflate(&stream_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        // This last call may also have produced bytes. They are returned now, and the next read
        // answers 0.
        ended_ = true;
        break;
      }
      // Z_BUF_ERROR only says that no progress was possible, which more input can cure.
      if (rc != Z_OK && rc != Z_BUF_ERROR) return Error::msg("i/o error: corrupt deflate stream");
    }
    return static_cast<size_t>(wanted - stream_.avail_out);
  }

  int fd_;
  uint64_t offset_;
  uint64_t left_;
  uint16_t method_;
  std::unique_ptr<Decryptor> decryptor_;
  std::optional<uint32_t> expected_crc_;
  uint64_t expected_size_;
  z_stream stream_{};
  bool inflating_ = false;
  bool ended_ = false;
  bool done_ = false;
  std::vector<unsigned char> input_;
  uLong crc_ = crc32(0L, Z_NULL, 0);
  uint64_t produced_ = 0;
};

Error wrong_password() { return Error::coded(codes::kWrongPassword, kWrongPassword); }

}  // namespace

bool reads_itself(const zipcd::CentralEntry& entry) {
  uint16_t method = data_method(entry);
  return method == kStored || method == kDeflate;
}

Result<std::unique_ptr<EntryData>> read_entry_data(int fd, const zipcd::CentralEntry& entry, uint64_t data_offset,
                                                   const std::optional<std::string>& password) {
  uint16_t method = data_method(entry);
  uint64_t offset = data_offset;
  // Counts everything packed, so for encrypted entries it still includes the header and, for AES,
  // the trailing MAC.
  uint64_t length = entry.packed;
  std::optional<uint32_t> crc = entry.crc32;
  std::unique_ptr<Decryptor> decryptor;
  if (entry.encrypted()) {
    if (!password) return Error::msg("unsupported Zip archive: Password required to decrypt file");
    if (entry.method == zipcd::kMethodAes) {
      auto aes = aes_field(entry);
      if (!aes || aes->strength < 1 || aes->strength > 3) {
        return Error::msg("unsupported Zip archive: Encryption method not supported");
      }
      // Strengths 1, 2 and 3 give keys of 16, 24 and 32 bytes and salts of 8, 12 and 16.
      size_t key_length = 8 + 8 * aes->strength;
      size_t salt_length = key_length / 2;
      // Keeps the subtractions below from wrapping: at strength 3 at least 16 + 2 + 10 = 28 bytes
      // are needed.
      if (length < salt_length + kAesVerifier + kAesMac) return Error::msg(kBadChecksum);
      std::vector<unsigned char> salt(salt_length);
      unsigned char verifier[kAesVerifier];
      unsigned char mac[kAesMac];
      if (auto s = read_exact(fd, offset, salt.data(), salt_length); !s) return s.error();
      if (auto s = read_exact(fd, offset + salt_length, verifier, kAesVerifier); !s) return s.error();
      // Fetched ahead of the data, since the reader's range will stop just before it.
      if (auto s = read_exact(fd, offset + length - kAesMac, mac, kAesMac); !s) return s.error();
      auto aes_decryptor = std::make_unique<AesDecryptor>();
      auto started = aes_decryptor->start(*password, salt, verifier, key_length);
      if (!started) return started.error();
      if (!started.value()) return wrong_password();
      aes_decryptor->expect_mac(mac);
      offset += salt_length + kAesVerifier;
      // With 128 packed bytes at strength 3, the data starts 18 bytes in and is 128 - 28 = 100
      // bytes long.
      length -= salt_length + kAesVerifier + kAesMac;
      // AE-2 entries store 0 as checksum, so comparing it would fail good data.
      if (aes->vendor_version == 2) crc.reset();
      decryptor = std::move(aes_decryptor);
    } else {
      if (length < kTradHeader) return Error::msg(kBadChecksum);
      unsigned char header[kTradHeader];
      if (auto s = read_exact(fd, offset, header, kTradHeader); !s) return s.error();
      auto trad = std::make_unique<TraditionalDecryptor>(*password);
      // Besides revealing the check byte, this moves the keys past the header. The same object has
      // to go on to the data.
      trad->decrypt(header, kTradHeader);
      bool by_time = (entry.flags & zipcd::kFlagDataDescriptor) != 0;
      // With a data descriptor the checksum is not known when the header is written, so the high
      // byte of the time serves instead: 0x6B20 gives 0x6B. Otherwise it is the checksum's top
      // byte: 0xCBF43926 gives 0xCB.
      unsigned char check = by_time ? static_cast<unsigned char>(entry.dos_time >> 8)
                                    : static_cast<unsigned char>(entry.crc32 >> 24);
      // A single byte lets about one wrong password in 256 through; the damage then shows while
      // inflating or in the final checksum.
      if (header[kTradHeader - 1] != check) return wrong_password();
      offset += kTradHeader;
      length -= kTradHeader;
      decryptor = std::move(trad);
    }
  }
  if (method != kStored && method != kDeflate) {
    return Error::msg("unsupported Zip archive: Compression method not supported");
  }
  return std::unique_ptr<EntryData>(
      new DirectEntryData(fd, offset, length, method, std::move(decryptor), crc, entry.size));
}

}  // namespace bm::zipfs
