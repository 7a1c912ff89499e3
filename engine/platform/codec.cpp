/*
 * Compresses, encodes, hashes and encrypts byte buffers, and writes and reads a little-endian
 * binary format. Compression goes through zlib; digests, key derivation and AES go through
 * OpenSSL. Input that cannot be processed mostly comes back as an empty result or nullopt, while a
 * failing digest or random source aborts the process. The binary format carries no type tags, so
 * reads must repeat the order and widths of the writes. After its first failed read the reader
 * stays failed and yields zeros and empty strings.
 */
#include "engine/platform/codec.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <zlib.h>

#include "engine/platform/utf.h"

namespace orv {

namespace codec {

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // zlib's gzip wrapper, never raw or zlib streams
// zlib counts in uInt; feed it at most this much per call.
constexpr std::size_t kZlibChunk = std::size_t{1} << 30;

uInt ChunkOf(std::size_t n) { return static_cast<uInt>(std::min(n, kZlibChunk)); }

}  // namespace

// Produces one gzip member, or an empty buffer on failure. Empty input still gives a valid,
// non-empty member, because the first pass already runs with Z_FINISH.
Bytes GzipCompress(std::span<const std::uint8_t> input, int level) {
  z_stream zs{};
  // Z_DEFAULT_COMPRESSION is negative and must escape the clamp, which would turn it into 1.
  if (level != Z_DEFAULT_COMPRESSION) level = std::clamp(level, 1, 9);
  if (deflateInit2(&zs, level, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    return {};
  Bytes out(deflateBound(&zs, static_cast<uLong>(std::min<std::size_t>(input.size(), ULONG_MAX))) +
            32);
  zs.next_in = const_cast<Bytef*>(input.data());
  std::size_t in_left = input.size();
  std::size_t produced = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    // The bound normally makes one buffer enough; doubling covers the rest. Since a resize may
    // move the data, next_out is set again on each pass, while zlib advances next_in itself.
    if (produced == out.size()) out.resize(out.size() * 2);
    zs.avail_in = ChunkOf(in_left);
    const uInt in_before = zs.avail_in;
    zs.next_out = out.data() + produced;
    zs.avail_out = ChunkOf(out.size() - produced);
    const uInt out_before = zs.avail_out;
    // Z_FINISH is allowed only once this chunk holds all the remaining input. With 1.5 GiB, the
    // first call feeds 1 GiB with Z_NO_FLUSH and the next feeds the last 0.5 GiB with Z_FINISH.
    // Once reached, the condition stays true, as zlib requires after a Z_FINISH.
    rc = deflate(&zs, in_left == zs.avail_in ? Z_FINISH : Z_NO_FLUSH);
    in_left -= in_before - zs.avail_in;
    produced += out_before - zs.avail_out;
    // Z_BUF_ERROR does not end the loop: it only asks for more room or input, which the next pass
    // offers.
    if (rc == Z_STREAM_ERROR) break;
  }
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) return {};
  out.resize(produced);
  return out;
}

// Inflates exactly one gzip member of at most max_output bytes; nullopt for malformed, truncated
// or oversized input.
std::optional<Bytes> GzipDecompress(std::span<const std::uint8_t> input, std::size_t max_output) {
  // Header (10) and trailer (8): anything shorter is no member.
  if (input.size() < 18) return std::nullopt;
  // The trailer ends with the member's length modulo 2^32. Below a cap of 2^32 a valid member
  // inflates to exactly that: more would be a wrong length or bytes after the member, both refused.
  // So a bomb that tells its size costs nothing, and the output is one buffer filled in one call
  // (with Z_FINISH zlib then keeps no window).
  const std::uint8_t* t = input.data() + input.size() - 4;
  const std::uint64_t declared = std::uint64_t{t[0]} | std::uint64_t{t[1]} << 8 | std::uint64_t{t[2]} << 16 |
                                 std::uint64_t{t[3]} << 24;
  if (max_output < (std::uint64_t{1} << 32) && declared > max_output) return std::nullopt;
  // With a cap of 2^32 or more the declared length is ambiguous, since it is only a remainder, so
  // the cap itself is the limit.
  const std::size_t limit =
      max_output < (std::uint64_t{1} << 32) ? static_cast<std::size_t>(declared) : max_output;

  z_stream zs{};
  if (inflateInit2(&zs, kGzipWindowBits) != Z_OK) return std::nullopt;
  // Created only after inflateInit2 succeeds, so each return below releases zlib's state exactly
  // once.
  struct Guard {
    z_stream* z;
    ~Guard() { inflateEnd(z); }
  } guard{&zs};

  // A trailer that lies gets no more at first than deflate can expand the input to (1032:1).
  constexpr std::size_t kMaxDeflateRatio = 1032;
  // Dividing the limit first avoids overflow in the product. A 1000-byte input declaring
  // 50,000,000 bytes starts with a 1,032,000-byte buffer, not the declared size.
  const std::size_t ceiling = input.size() > limit / kMaxDeflateRatio ? limit : input.size() * kMaxDeflateRatio;
  Bytes out(std::min(limit, std::max<std::size_t>(ceiling, 4096)));
  zs.next_in = const_cast<Bytef*>(input.data());
  std::size_t in_left = input.size();
  std::size_t produced = 0;
  std::uint8_t probe = 0;  // target of one extra byte: any output there means the limit is exceeded
  while (true) {
    // Reaching the limit does not end the loop: the end of the stream and the trailer may still be
    // unread. A member of exactly the limit then finishes without touching the probe byte. A
    // declared length of 0 starts in this state.
    const bool at_limit = produced == limit;
    if (!at_limit && produced == out.size())
      out.resize(std::min(limit, std::max<std::size_t>(out.size() * 2, 4096)));
    zs.avail_in = ChunkOf(in_left);
    const uInt in_before = zs.avail_in;
    if (at_limit) {
      zs.next_out = &probe;
      zs.avail_out = 1;
    } else {
      zs.next_out = out.data() + produced;
      zs.avail_out = ChunkOf(out.size() - produced);
    }
    const uInt out_before = zs.avail_out;
    // Z_BUF_ERROR is not among the fatal codes below, because a full output buffer or a used-up
    // input chunk is normal here; the progress test catches a real dead end.
    const int rc = inflate(&zs, Z_FINISH);
    const std::size_t got = out_before - zs.avail_out;
    in_left -= in_before - zs.avail_in;
    if (at_limit && got > 0) return std::nullopt;
    produced += got;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
      return std::nullopt;
    // Output space is always offered, so no progress means the input ended inside the member.
    if (got == 0 && zs.avail_in == in_before) return std::nullopt;
  }
  // One member only: bytes after its trailer (including a second member) make the input malformed.
  if (in_left != 0 || zs.avail_in != 0) return std::nullopt;
  out.resize(produced);
  return out;
}

namespace {

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each character to its 6-bit value at compile time. The entries are signed so that -1 can
// mark characters outside the alphabet, '=' included.
constexpr std::array<std::int8_t, 256> MakeB64Reverse() {
  std::array<std::int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kB64[i])] = static_cast<std::int8_t>(i);
  return t;
}
constexpr auto kB64Reverse = MakeB64Reverse();

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> in) {
  std::string out;
  // Adding 2 rounds up to whole groups: 4 input bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.resize((in.size() + 2) / 3 * 4);
  std::size_t o = 0, i = 0;
  for (; i + 3 <= in.size(); i += 3) {
    const std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    out[o++] = kB64[v >> 18];
    out[o++] = kB64[(v >> 12) & 63];
    out[o++] = kB64[(v >> 6) & 63];
    out[o++] = kB64[v & 63];
  }
  if (const std::size_t rest = in.size() - i; rest > 0) {
    // Missing bytes count as zero bits and '=' fills the unused places. The single byte 0x4D gives
    // the indices 19 and 16, so the text is "TQ==".
    const std::uint32_t v = (in[i] << 16) | (rest == 2 ? in[i + 1] << 8 : 0);
    out[o++] = kB64[v >> 18];
    out[o++] = kB64[(v >> 12) & 63];
    out[o++] = rest == 2 ? kB64[(v >> 6) & 63] : '=';
    out[o++] = '=';
  }
  return out;
}

// Strict decoding: the length must be a multiple of four, and line breaks or spaces are refused.
// Empty text decodes to an empty buffer, not nullopt.
std::optional<Bytes> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int pad = 0;
    if (last) {
      // Padding counts only in the last group, and a '=' in third place only when the fourth is
      // '=' too; elsewhere it reaches the table and is refused.
      if (text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    }
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (k >= 4 - pad) {
        // Padding still shifts, so the data bits sit where they would in a full group and the byte
        // extraction below stays the same.
        v <<= 6;
        continue;
      }
      const std::int8_t d = kB64Reverse[static_cast<unsigned char>(c)];
      if (d < 0) return std::nullopt;  // includes '=' anywhere but the end
      v = (v << 6) | static_cast<std::uint32_t>(d);
    }
    // A group without padding yields three bytes, one '=' leaves two and two leave one.
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

std::string HexLower(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(bytes.size() * 2, '0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 15];
  }
  return out;
}

Bytes Sha256(std::span<const std::uint8_t> input) {
  Bytes out(32);
  unsigned int len = 0;
  if (EVP_Digest(input.data(), input.size(), out.data(), &len, EVP_sha256(), nullptr) != 1 ||
      len != 32)
    std::abort();  // only fails when the library itself is broken
  return out;
}

std::string Sha256Hex(std::span<const std::uint8_t> input) { return HexLower(Sha256(input)); }

// Returns the 32-byte tag. Any failure aborts, so no caller can mistake an unfinished buffer for a
// tag.
Bytes HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int len = 0;
  static const std::uint8_t kEmpty = 0;
  // OpenSSL takes the key length as an int, so a longer key would change its length in the cast
  // below.
  if (key.size() > static_cast<std::size_t>(INT_MAX)) std::abort();
  // An empty span may hold a null pointer; kEmpty supplies a valid address, and with length 0 it
  // is never read.
  if (!HMAC(EVP_sha256(), key.empty() ? &kEmpty : key.data(), static_cast<int>(key.size()),
            message.empty() ? &kEmpty : message.data(), message.size(), out.data(), &len))
    std::abort();
  // The buffer was sized for the largest digest OpenSSL has; cut it to the length written.
  out.resize(len);
  return out;
}

// A length mismatch returns at once. For equal lengths CRYPTO_memcmp takes the same time wherever
// the bytes differ, which an ordinary comparison would not.
bool ConstantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Returns all the bytes asked for or aborts; there is no short result to check for.
Bytes RandomBytes(std::size_t count) {
  Bytes out(count);
  std::size_t done = 0;
  while (done < count) {
    const std::size_t n = std::min<std::size_t>(count - done, INT_MAX);
    if (RAND_bytes(out.data() + done, static_cast<int>(n)) == 1) {
      done += n;
      continue;
    }
    // OpenSSL's generator could not seed itself: ask the kernel directly.
    const ssize_t got = getrandom(out.data() + done, std::min<std::size_t>(n, 1 << 20), 0);
    // The kernel may deliver fewer bytes than requested, so only those count as done and the loop
    // goes on. An interrupted call is simply retried, starting with OpenSSL again.
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      std::fputs("[Codec] no source of random bytes\n", stderr);
      std::abort();
    }
  }
  return out;
}

// Feeds MixUnit the UTF-16 code units of the text rather than its UTF-8 bytes. ASCII skips the
// decoder, being one unit of the same value; otherwise the loop relies on NextCodePoint to advance
// pos.
void Fnv1a64Hasher::MixText(std::string_view utf8) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[pos]);
    if (c < 0x80) {
      MixUnit(c);
      ++pos;
      continue;
    }
    const char32_t cp = utf::NextCodePoint(utf8, pos);
    if (cp < 0x10000) {
      MixUnit(static_cast<std::uint16_t>(cp));
    } else {
      // Splits a code point above the 16-bit range into a surrogate pair, high half first: U+1F600
      // leaves 0xF600, which gives 0xD83D and 0xDE00.
      MixUnit(static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      MixUnit(static_cast<std::uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
}

std::uint64_t Fnv1a64Utf16(std::string_view utf8) {
  Fnv1a64Hasher h;
  h.MixText(utf8);
  return h.value();
}

std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes) {
  std::uint64_t h = kFnv64Offset;
  // FNV-1a XORs before it multiplies; the other order would give different hashes. The product
  // wraps modulo 2^64 by design.
  for (const std::uint8_t b : bytes) h = (h ^ b) * kFnv64Prime;
  return h;
}

Bytes Pbkdf2HmacSha1(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                     std::size_t key_length) {
  // The lengths are passed on as int, so larger ones are refused. A key length of 0 is refused
  // too, which leaves an empty result to mean failure alone.
  if (iterations < 1 || key_length == 0 || key_length > static_cast<std::size_t>(INT_MAX) ||
      password.size() > static_cast<std::size_t>(INT_MAX) ||
      salt.size() > static_cast<std::size_t>(INT_MAX))
    return {};
  Bytes out(key_length);
  static const std::uint8_t kEmpty = 0;
  if (PKCS5_PBKDF2_HMAC_SHA1(password.empty() ? "" : password.data(),
                             static_cast<int>(password.size()), salt.empty() ? &kEmpty : salt.data(),
                             static_cast<int>(salt.size()), iterations,
                             static_cast<int>(key_length), out.data()) != 1)
    return {};
  return out;
}

namespace {

// Lets unique_ptr free the context on each early return of AesCbc.
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// One AES-256-CBC pass with PKCS#7 padding; nullopt on any failure (bad padding included).
std::optional<Bytes> AesCbc(bool encrypt, std::span<const std::uint8_t> key,
                            std::span<const std::uint8_t> iv, std::span<const std::uint8_t> in) {
  // OpenSSL receives bare pointers and reads a fixed 32 and 16 bytes from them, so shorter spans
  // would be read past their end.
  if (key.size() != 32 || iv.size() != 16) return std::nullopt;
  // Leaves room for the padding, so that len + tail still fits an int.
  if (in.size() > static_cast<std::size_t>(INT_MAX) - 32) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(),
                        encrypt ? 1 : 0) != 1)
    return std::nullopt;
  // Padding adds 1 to 16 bytes: 16 bytes of plaintext become 32, and 5 become 16.
  Bytes out(in.size() + 16);
  int len = 0, tail = 0;
  static const std::uint8_t kEmpty = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &len, in.empty() ? &kEmpty : in.data(),
                       static_cast<int>(in.size())) != 1)
    return std::nullopt;
  // Writes the held-back last block after the len bytes already there. When decrypting, this is
  // the step that checks and strips the padding.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + len, &tail) != 1) return std::nullopt;
  out.resize(static_cast<std::size_t>(len + tail));
  return out;
}

}  // namespace

std::optional<Bytes> Aes256CbcDecrypt(std::span<const std::uint8_t> key,
                                      std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> ciphertext) {
  // Padding makes even an empty plaintext one full block, so a valid ciphertext is never empty or
  // a partial block.
  if (ciphertext.empty() || ciphertext.size() % 16 != 0) return std::nullopt;
  return AesCbc(false, key, iv, ciphertext);
}

Bytes Aes256CbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                       std::span<const std::uint8_t> plaintext) {
  auto out = AesCbc(true, key, iv, plaintext);
  // A successful encryption has at least 16 bytes, so an empty result can only mean failure.
  return out ? std::move(*out) : Bytes{};
}

}  // namespace codec

// ---------------------------------------------------------------------------------------------
// Binary writer and reader

namespace {

// Appends the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
// The unsigned type makes the right shift bring in zeros for negative values too.
template <typename T>
void PutLe(Bytes& out, T v) {
  using U = std::make_unsigned_t<T>;
  U u = static_cast<U>(v);
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    if constexpr (sizeof(T) > 1) u = static_cast<U>(u >> 8);
  }
}

// The inverse of PutLe, building the value from the highest byte down. The caller must guarantee
// sizeof(U) readable bytes, which the reader does through Take.
template <typename U>
U GetLe(const std::uint8_t* p) {
  U u = 0;
  for (std::size_t i = sizeof(U); i-- > 0;) u = static_cast<U>((u << 8) | p[i]);
  return u;
}

}  // namespace

void BinaryWriter::U8(std::uint8_t v) { bytes_.push_back(v); }
void BinaryWriter::I32(std::int32_t v) { PutLe(bytes_, v); }
void BinaryWriter::U32(std::uint32_t v) { PutLe(bytes_, v); }
void BinaryWriter::I64(std::int64_t v) { PutLe(bytes_, v); }
void BinaryWriter::U64(std::uint64_t v) { PutLe(bytes_, v); }
void BinaryWriter::F32(float v) {
  std::uint32_t bits;
  // Copies the bit pattern instead of converting the number, so negative zero and NaN are written
  // as they are.
  std::memcpy(&bits, &v, sizeof bits);
  PutLe(bytes_, bits);
}
void BinaryWriter::F64(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutLe(bytes_, bits);
}
void BinaryWriter::Raw(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}
// The prefix counts UTF-8 bytes, not characters, in four fixed bytes; String7 differs only in its
// variable-length prefix.
void BinaryWriter::String32(std::string_view utf8) {
  U32(static_cast<std::uint32_t>(utf8.size()));
  Raw(utf8);
}
// Writes seven bits per byte, lowest group first, with the top bit set while more follow: 300
// becomes AC 02. Values below 128 take one byte and the largest take five.
void BinaryWriter::VarUint(std::uint32_t v) {
  while (v >= 0x80) {
    bytes_.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  bytes_.push_back(static_cast<std::uint8_t>(v));
}
void BinaryWriter::String7(std::string_view utf8) {
  VarUint(static_cast<std::uint32_t>(utf8.size()));
  Raw(utf8);
}

// The single bounds check behind the reads. A failed call moves nothing, leaves *out unset and
// makes later calls fail as well.
bool BinaryReader::Take(std::size_t n, const std::uint8_t** out) {
  // Compares with what is left, not pos_ + n against the size, because a huge n could wrap that
  // sum. pos_ never passes the end, so the subtraction cannot wrap.
  if (!ok_ || n > bytes_.size() - pos_) {
    ok_ = false;
    return false;
  }
  *out = bytes_.data() + pos_;
  pos_ += n;
  return true;
}

std::uint8_t BinaryReader::U8() {
  const std::uint8_t* p;
  // A failed read looks like a stored 0; only ok_ tells them apart.
  return Take(1, &p) ? *p : 0;
}
std::int32_t BinaryReader::I32() { return static_cast<std::int32_t>(U32()); }
std::uint32_t BinaryReader::U32() {
  const std::uint8_t* p;
  return Take(4, &p) ? GetLe<std::uint32_t>(p) : 0;
}
std::int64_t BinaryReader::I64() { return static_cast<std::int64_t>(U64()); }
std::uint64_t BinaryReader::U64() {
  const std::uint8_t* p;
  return Take(8, &p) ? GetLe<std::uint64_t>(p) : 0;
}
float BinaryReader::F32() {
  const std::uint32_t bits = U32();
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
double BinaryReader::F64() {
  const std::uint64_t bits = U64();
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
// Returns a view into the reader's input, not a copy, so it must not outlive that buffer;
// RawString makes the copy.
std::span<const std::uint8_t> BinaryReader::Raw(std::size_t n) {
  const std::uint8_t* p;
  if (!Take(n, &p)) return {};
  return {p, n};
}
std::string BinaryReader::RawString(std::size_t n) {
  const auto s = Raw(n);
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}
std::string BinaryReader::String32(std::size_t max_length) {
  const std::uint32_t n = U32();
  if (!ok_) return {};
  // The length comes from the input, so it is checked before any string is built. Too long a
  // string fails the reader rather than being cut short.
  if (n > max_length) {
    ok_ = false;
    return {};
  }
  return RawString(n);
}
std::uint32_t BinaryReader::VarUint() {
  std::uint32_t v = 0;
  for (int i = 0; i < 5; ++i) {
    const std::uint8_t b = U8();
    // At the end of input U8 returns 0, which would pass for a final group, so the flag is tested
    // first.
    if (!ok_) return 0;
    // The fifth group holds the top 4 bits; anything more would not fit 32 bits.
    if (i == 4 && b > 0x0F) break;
    // For AC 02 the first pass adds 44 and the second 2 << 7 = 256, which makes 300.
    v |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0) return v;
  }
  // Reached only through the break above: a fifth byte that passes that test has its top bit clear
  // and returns.
  ok_ = false;
  return 0;
}
// Reads what BinaryWriter::String7 wrote, with the same limit rule as String32.
std::string BinaryReader::String7(std::size_t max_length) {
  const std::uint32_t n = VarUint();
  if (!ok_) return {};
  if (n > max_length) {
    ok_ = false;
    return {};
  }
  return RawString(n);
}

}  // namespace orv
