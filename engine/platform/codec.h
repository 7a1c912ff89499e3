#pragma once
// Byte codecs shared by the client and the server: gzip, Base64, hashes, the bounded binary
// reader and writer, and the legacy cipher used by old user records.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

using Bytes = std::vector<std::uint8_t>;

inline std::span<const std::uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

namespace codec {

// gzip (RFC 1952) of the input: one member. `level` is zlib's: 1 fastest ... 9 smallest, -1 the
// default (6). Every level inflates the same way.
constexpr int kGzipDefaultLevel = -1;
constexpr int kGzipFastestLevel = 1;
Bytes GzipCompress(std::span<const std::uint8_t> input, int level = kGzipDefaultLevel);
// Inflates one gzip member; nullopt when it is malformed, truncated, followed by further bytes
// (a second member counts as malformed too), or would inflate to more than max_output bytes.
// Exactly max_output bytes is accepted. Inflation stops at the cap, so a bomb costs no memory, and
// one whose trailer declares more than the cap is refused before any inflating.
std::optional<Bytes> GzipDecompress(std::span<const std::uint8_t> input, std::size_t max_output);

// Standard alphabet with padding.
std::string Base64Encode(std::span<const std::uint8_t> input);
// Strict: nullopt on characters outside the alphabet (whitespace included), bad padding or a
// length not a multiple of 4. Unused bits of the last group are ignored, as common decoders do.
std::optional<Bytes> Base64Decode(std::string_view text);

// Lower-case hexadecimal.
std::string HexLower(std::span<const std::uint8_t> bytes);
std::string Sha256Hex(std::span<const std::uint8_t> input);
inline std::string Sha256Hex(std::string_view text) { return Sha256Hex(AsBytes(text)); }
Bytes Sha256(std::span<const std::uint8_t> input);
Bytes HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);
// Constant-time equality for secrets and signatures (the lengths are not secret: differing
// lengths answer false at once).
bool ConstantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
// Cryptographically strong random bytes (OpenSSL's generator, the kernel's as a fallback; the
// process aborts rather than hand out weak bytes).
Bytes RandomBytes(std::size_t count);

inline constexpr std::uint64_t kFnv64Offset = 14695981039346656037ull;
inline constexpr std::uint64_t kFnv64Prime = 1099511628211ull;

// FNV-1a 64 over the UTF-16 code units of a UTF-8 text: each whole 16-bit unit is mixed in one
// step, h = (h ^ unit) * prime (not byte by byte). Invalid UTF-8 counts as U+FFFD.
std::uint64_t Fnv1a64Utf16(std::string_view utf8);
// FNV-1a 64 over bytes, h = (h ^ byte) * prime.
std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes);

// Incremental FNV-1a 64 over UTF-16 code units, for hashes that mix separators between texts.
class Fnv1a64Hasher {
 public:
  void MixUnit(std::uint16_t unit) { h_ = (h_ ^ unit) * kFnv64Prime; }
  void MixText(std::string_view utf8);  // every UTF-16 code unit of the text, in order
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = kFnv64Offset;
};

// PBKDF2 with HMAC-SHA1 (empty when iterations < 1), and AES-256-CBC with PKCS#7 padding: a key
// of 32 bytes and an iv of 16. Decryption answers nullopt on a wrong key or iv size, a ciphertext
// that is empty or not whole blocks, or bad padding; encryption answers empty bytes on a wrong key
// or iv size (a real ciphertext is never empty).
Bytes Pbkdf2HmacSha1(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                     std::size_t key_length);
std::optional<Bytes> Aes256CbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> ciphertext);
Bytes Aes256CbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                       std::span<const std::uint8_t> plaintext);

}  // namespace codec

// Little-endian writer. Two string layouts: String32 (u32 length) and String7 (varint length, the
// layout of the cloud-save snapshot).
class BinaryWriter {
 public:
  void U8(std::uint8_t v);
  void I32(std::int32_t v);
  void U32(std::uint32_t v);
  void I64(std::int64_t v);
  void U64(std::uint64_t v);
  void F32(float v);
  void F64(double v);
  void Raw(std::span<const std::uint8_t> bytes);
  void Raw(std::string_view bytes) { Raw(AsBytes(bytes)); }
  void String32(std::string_view utf8);  // u32 length + bytes
  void VarUint(std::uint32_t v);          // base-128, lowest group first: 5 is 05, 300 is AC 02
  void String7(std::string_view utf8);    // varint byte length + UTF-8 bytes, no terminator

  const Bytes& bytes() const { return bytes_; }
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

// Little-endian reader over a byte span. Every read checks the bytes left; after the first failed
// read the reader stays failed and returns zero values, so a decoder checks ok() once at the end
// or at each length it trusts.
class BinaryReader {
 public:
  explicit BinaryReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t U8();
  std::int32_t I32();
  std::uint32_t U32();
  std::int64_t I64();
  std::uint64_t U64();
  float F32();
  double F64();
  // Reads exactly n bytes; fails (empty result) when fewer remain.
  std::span<const std::uint8_t> Raw(std::size_t n);
  std::string RawString(std::size_t n);
  // u32 length + bytes; fails when the length exceeds the bytes left or max_length.
  std::string String32(std::size_t max_length = SIZE_MAX);
  // Base-128 varint of at most 5 bytes; fails on a longer or unterminated group, and on a fifth
  // byte that carries bits beyond 32.
  std::uint32_t VarUint();
  // varint byte length + bytes; fails when the length exceeds the bytes left or max_length.
  // Both string reads hand back the bytes as stored; a decoder that needs valid UTF-8 cleans them.
  std::string String7(std::size_t max_length = SIZE_MAX);

  bool ok() const { return ok_; }
  void Fail() { ok_ = false; }
  std::size_t remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }
  std::size_t position() const { return pos_; }
  bool AtEnd() const { return ok_ && pos_ == bytes_.size(); }

 private:
  bool Take(std::size_t n, const std::uint8_t** out);
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace orv
