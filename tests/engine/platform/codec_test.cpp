/*
 * Tests compression, Base64, hashing, ciphers and a little-endian byte format with three kinds of
 * check: known outputs, round trips and input that must be refused. The gzip, Base64 and AES
 * decoders answer an empty optional when they refuse, so those tests look only at has_value. The
 * binary reader works differently: a failed read answers zero or empty and sets a lasting failure
 * state, which the caller checks after a run of reads. Small helpers build the inputs from text,
 * hex digits or repeatable noise, and the tests share no state, so their order does not matter.
 */
#include "engine/platform/codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace orv {
namespace {

using codec::Base64Decode;
using codec::Base64Encode;
using codec::GzipCompress;
using codec::GzipDecompress;

// The view made from a literal ends at its first NUL, so the terminator is not part of the bytes.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Takes two digits at a time: "0a41" becomes 10, 65. Writing the bound as i + 1 < size keeps empty
// input from wrapping below zero and drops an odd last digit. A pair such as "zz" makes std::stoi
// throw, which fails the test.
Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// Bytes that compress poorly, so the inflated size is close to the stored size.
Bytes Noise(std::size_t n) {
  Bytes out(n);
  // The xorshift state must not be zero, because shifts and XORs would keep it zero for good. The
  // fixed start gives the same bytes on each run, and a shorter result is a prefix of a longer
  // one.
  std::uint32_t x = 2463534242u;
  for (auto& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// gzip

TEST(Gzip, RoundTripsPayloadsOfEveryShape) {
  // The shapes run from nothing to one long repeat. The 70000 bytes of noise exceed the 65535
  // bytes that one stored deflate block can hold, so poorly compressible data has to span blocks.
  const std::vector<Bytes> cases = {
      {},
      B("x"),
      B("hello orvantis, hello orvantis, hello orvantis"),
      Bytes(200000, 0x41),
      Noise(70000),
  };
  for (const Bytes& input : cases) {
    const Bytes z = GzipCompress(input);
    // A gzip member has at least a 10-byte header and an 8-byte trailer. ASSERT also guards the
    // indexing below.
    ASSERT_GE(z.size(), 18u);
    EXPECT_EQ(z[0], 0x1f);
    EXPECT_EQ(z[1], 0x8b);
    EXPECT_EQ(z[2], 8);  // deflate
    // One byte of slack keeps this test apart from the exact limit, which has its own test.
    const auto back = GzipDecompress(z, input.size() + 1);
    ASSERT_TRUE(back.has_value()) << input.size();
    EXPECT_EQ(*back, input);
  }
}

// The optional name sits between the fixed header and the compressed data, so a decoder that
// expected the data right after ten bytes would fail here.
TEST(Gzip, ReadsStreamsOfOtherTools) {
  // `gzip -9` of "hello orvantis\n", with the original file name in the header.
  const Bytes z = {0x1f, 0x8b, 0x08, 0x08, 0x03, 0x02, 0x31, 0x6b, 0x02, 0x03, 0x68, 0x65,
                   0x6c, 0x6c, 0x6f, 0x2e, 0x74, 0x78, 0x74, 0x00, 0xcb, 0x48, 0xcd, 0xc9,
                   0xc9, 0x57, 0xc8, 0x2f, 0x2a, 0x4b, 0xcc, 0x2b, 0xc9, 0x2c, 0xe6, 0x02,
                   0x00, 0xd0, 0x64, 0x5b, 0x27, 0x0f, 0x00, 0x00, 0x00};
  const auto out = GzipDecompress(z, 1024);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(std::string(out->begin(), out->end()), "hello orvantis\n");
}

// The cap is inclusive and counts inflated bytes: 4096 bytes inflate under a cap of 4096 and are
// refused under 4095.
TEST(Gzip, CapAcceptsExactlyTheLimitAndRefusesOneByteMore) {
  struct Case {
    std::size_t size;
  };
  for (const Case c : {Case{0}, Case{1}, Case{4096}, Case{65536}, Case{100001}}) {
    const Bytes input = Noise(c.size);
    const Bytes z = GzipCompress(input);
    const auto at = GzipDecompress(z, c.size);
    ASSERT_TRUE(at.has_value()) << c.size;
    EXPECT_EQ(*at, input);
    // For size 0, c.size - 1 would wrap to the largest size_t and set practically no limit.
    if (c.size > 0) {
      EXPECT_FALSE(GzipDecompress(z, c.size - 1).has_value()) << c.size;
    }
  }
}

// Each variant damages one part of a valid stream. The last eight bytes are the CRC-32 followed by
// the length modulo 2^32, both little-endian.
TEST(Gzip, RefusesMalformedInput) {
  const Bytes good = GzipCompress(B("some text to compress, some text to compress"));
  Bytes bad_crc = good;
  // Hits the lowest CRC byte and leaves the stored length intact.
  bad_crc[bad_crc.size() - 8] ^= 0xFF;
  Bytes bad_size = good;
  // Flips a bit in the highest length byte, so the 44 bytes of text are claimed to be 44 + 2^24 =
  // 16777260.
  bad_size[bad_size.size() - 1] ^= 0x01;
  Bytes trailing = good;
  trailing.push_back(0);
  Bytes two_members = good;
  // The gzip format allows members to follow one another, but this decoder takes exactly one.
  two_members.insert(two_members.end(), good.begin(), good.end());
  Bytes bad_magic = good;
  bad_magic[0] = 0x1e;
  Bytes bad_body = good;
  // Index 12 lies beyond a plain ten-byte header, so the damage falls in the compressed data.
  bad_body[12] ^= 0xFF;
  // A zlib (RFC 1950) stream is not gzip.
  Bytes zlib_stream(compressBound(4));
  // In and out value: compress reads the buffer's capacity from it and stores the bytes written,
  // which the resize below then cuts to.
  uLongf zlen = zlib_stream.size();
  ASSERT_EQ(compress(zlib_stream.data(), &zlen, reinterpret_cast<const Bytef*>("abcd"), 4), Z_OK);
  zlib_stream.resize(zlen);

  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"crc", bad_crc},
      {"size", bad_size},
      {"trailing byte", trailing},
      {"second member", two_members},
      {"magic", bad_magic},
      {"body", bad_body},
      {"zlib", zlib_stream},
      {"text", B("not compressed at all")},
  };
  for (const auto& [name, input] : cases)
    EXPECT_FALSE(GzipDecompress(input, 1 << 20).has_value()) << name;
}

// The trailer's length is read before inflating (a bomb that tells its size is refused at once,
// the output sized by it): a trailer that lies, or bytes after the member that look like one,
// must still refuse, and caps beyond a 32-bit length still inflate.
TEST(Gzip, RefusesATrailerThatLiesAboutTheLength) {
  const Bytes input = Noise(5000);
  const Bytes good = GzipCompress(input);
  // Overwrites only the length field, lowest byte first, and keeps the CRC valid: 4999 is 0x1387
  // and is stored as 87 13 00 00.
  auto with_length = [&](std::uint32_t n) {
    Bytes z = good;
    for (int i = 0; i < 4; ++i) z[z.size() - 4 + i] = static_cast<std::uint8_t>(n >> (8 * i));
    return z;
  };
  Bytes echoed_trailer = good;  // the member, then its own trailer again: its last bytes look right
  // The range comes from good, not from the vector being grown, whose own iterators an insert can
  // invalidate. The last four bytes still say 5000, so the length looks right and the refusal has
  // to come from the eight bytes left after the member.
  echoed_trailer.insert(echoed_trailer.end(), good.end() - 8, good.end());
  Bytes echoed_length = good;
  echoed_length.insert(echoed_length.end(), good.end() - 4, good.end());
  struct Case {
    const char* name;
    Bytes z;
    std::size_t cap;
  };
  // Lengths above the cap can be refused before any inflating. The claims of 0, 4999, 5001 and
  // exactly 1 << 20 are within it, so they must fail against the 5000 bytes that really come out.
  const std::vector<Case> cases = {
      {"zero", with_length(0), 1 << 20},
      {"one short", with_length(4999), 1 << 20},
      {"one over", with_length(5001), 1 << 20},
      {"at the cap", with_length(1 << 20), 1 << 20},
      {"over the cap", with_length((1 << 20) + 1), 1 << 20},
      {"largest", with_length(0xFFFFFFFFu), 1 << 20},
      {"echoed trailer", echoed_trailer, 1 << 20},
      {"echoed length", echoed_length, 1 << 20},
      {"lie past a 32-bit cap", with_length(4999), std::numeric_limits<std::size_t>::max()},
  };
  for (const Case& c : cases) EXPECT_FALSE(GzipDecompress(c.z, c.cap).has_value()) << c.name;

  // At this cap, computing cap + 1 for a spare byte would wrap to zero, and narrowing the cap to
  // 32 bits would change it.
  const auto unbounded = GzipDecompress(good, std::numeric_limits<std::size_t>::max());
  ASSERT_TRUE(unbounded.has_value());
  EXPECT_EQ(*unbounded, input);
}

// Covers cuts in the header, the data and the trailer. With only the last byte gone the data is
// still complete, yet the short trailer must be refused.
TEST(Gzip, RefusesEveryTruncation) {
  const Bytes good = GzipCompress(Noise(300));
  for (std::size_t n = 0; n < good.size(); ++n) {
    // Only a view, so good has to outlive it; no bytes are copied for each length.
    const std::span<const std::uint8_t> prefix(good.data(), n);
    EXPECT_FALSE(GzipDecompress(prefix, 1 << 20).has_value()) << n;
  }
}

TEST(Gzip, BombStopsAtTheCap) {
  // 64 MiB of zeros deflate to about 64 KiB; inflating must stop at the 1 MiB cap.
  z_stream zs{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // wrapper.
  ASSERT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
  const Bytes zeros(1 << 20, 0);
  Bytes bomb;
  std::uint8_t buf[1 << 16];
  for (int i = 0; i < 64; ++i) {
    // zlib declares next_in without const by default, though deflate only reads from it.
    zs.next_in = const_cast<Bytef*>(zeros.data());
    zs.avail_in = static_cast<uInt>(zeros.size());
    // Only the last of the 64 chunks finishes the stream, so all 64 MiB end up in a single member
    // with one trailer.
    const int flush = i == 63 ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled buffer may mean that more output is pending, so deflate is called again
    // until some space stays unused.
    do {
      zs.next_out = buf;
      zs.avail_out = sizeof buf;
      deflate(&zs, flush);
      bomb.insert(bomb.end(), buf, buf + (sizeof buf - zs.avail_out));
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  // The compressed input is itself smaller than the cap, so a refusal must rest on the inflated
  // size.
  ASSERT_LT(bomb.size(), 1u << 20);
  EXPECT_FALSE(GzipDecompress(bomb, 1 << 20).has_value());
  EXPECT_FALSE(GzipDecompress(bomb, 0).has_value());
  // The same bomb claiming a small length: inflating stops just past the length it claims.
  for (const std::uint32_t claimed : {0u, 100u, (1u << 20) - 1}) {
    Bytes lying = bomb;
    // All three claims lie below the cap, so a check of the stored length alone would let them
    // through; the real output is 64 MiB.
    for (int i = 0; i < 4; ++i) lying[lying.size() - 4 + i] = static_cast<std::uint8_t>(claimed >> (8 * i));
    EXPECT_FALSE(GzipDecompress(lying, 1 << 20).has_value()) << claimed;
  }
}

// ---------------------------------------------------------------------------------------------
// Base64

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  // The last row reaches the two final characters of the alphabet: FB FF BF splits into the
  // six-bit groups 62, 63, 62, 63, which are "+/+/".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xBF", "+/+/"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Base64Encode(AsBytes(plain)), encoded);
    const auto back = Base64Decode(encoded);
    ASSERT_TRUE(back.has_value()) << encoded;
    EXPECT_EQ(*back, B(plain));
  }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryLength) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  // Tries each length from 0 to 8, then takes growing steps such as 8, 10, 12, 14, 16, 19. This
  // covers the three possible remainders modulo 3, and so each kind of padding.
  for (std::size_t n = 0; n <= all.size(); n += 1 + n / 8) {
    const Bytes in(all.begin(), all.begin() + n);
    const auto back = Base64Decode(Base64Encode(in));
    ASSERT_TRUE(back.has_value()) << n;
    EXPECT_EQ(*back, in);
  }
}

// Decoding is strict and skips nothing. "Zm 9" and "Zm9-" have four characters and pass a length
// check, so the alphabet check has to refuse them. The byte 0x80 is negative where char is signed,
// and must not index a lookup table unconverted.
TEST(Base64, RefusesAnythingButThePaddedStandardAlphabet) {
  const char* cases[] = {
      "Zg=",       // length not a multiple of 4
      "Zg",        // unpadded
      "Zg==Zg==",  // padding before the end
      "Z===",      // three pad characters
      "====",      // nothing but padding
      "Zg=a",      // data after padding
      "=Zm9",      // padding first
      "Zm9v\n",    // whitespace
      "Zm 9",      // inner space
      "Zm9-",      // URL-safe alphabet
      "Zm9_",
      "Zm9\x80",   // a byte above ASCII
  };
  for (const char* c : cases) EXPECT_FALSE(Base64Decode(c).has_value()) << c;
}

// One byte fills the first six-bit group and two bits of the second. "g" is 100000 and "h" is
// 100001, so they differ only in the four bits that are dropped.
TEST(Base64, IgnoresUnusedBitsOfTheLastGroup) {
  // "Zh==" carries bits that "Zg==" leaves zero; both decode to "f".
  const auto v = Base64Decode("Zh==");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(*v, B("f"));
}

// ---------------------------------------------------------------------------------------------
// Hashes and secrets

TEST(Hash, Sha256AndHmacMatchPublishedVectors) {
  EXPECT_EQ(codec::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(codec::Sha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(codec::HexLower(codec::Sha256(AsBytes("abc"))), codec::Sha256Hex("abc"));

  struct Case {
    Bytes key;
    std::string message, hex;
  };
  const std::vector<Case> cases = {
      {Bytes(20, 0x0b), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {B("Jefe"), "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      // A key longer than the block is hashed first.
      {Bytes(131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {{}, "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
  };
  // The last row has an empty key and message. An empty vector's data() may be null, so this also
  // checks that a key without storage is accepted.
  for (const Case& c : cases)
    EXPECT_EQ(codec::HexLower(codec::HmacSha256(c.key, AsBytes(c.message))), c.hex) << c.message;
}

// The rows with "\0" are built with an explicit length. A comparison that treated them as C
// strings would stop at the first byte and call them equal.
TEST(Hash, ConstantTimeEqualComparesContentAndLength) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  const Case cases[] = {
      {"", "", true},       {"abc", "abc", true},  {"abc", "abd", false},
      {"abc", "ab", false}, {"", "a", false},      {std::string("\0x", 2), std::string("\0y", 2), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(codec::ConstantTimeEqual(AsBytes(c.a), AsBytes(c.b)), c.equal) << c.a << "|" << c.b;
}

TEST(Hash, RandomBytesHaveTheAskedLengthAndVary) {
  EXPECT_TRUE(codec::RandomBytes(0).empty());
  const Bytes a = codec::RandomBytes(32), b = codec::RandomBytes(32);
  EXPECT_EQ(a.size(), 32u);
  // Two independent draws of 32 random bytes agree with a chance of 2^-256, so a match means the
  // source repeats itself.
  EXPECT_NE(a, b);
  // Some system sources limit one call, getentropy to 256 bytes for example, so a large request
  // can need several calls and must still be filled completely.
  EXPECT_EQ(codec::RandomBytes(100000).size(), 100000u);
}

TEST(Hash, Fnv1a64OverBytesAndOverWholeUtf16Units) {
  struct Case {
    std::string text;
    // The first hash mixes a whole 16-bit unit per step, the second a byte per step. They agree
    // for ASCII, where unit and byte have the same value, and differ for é, which is one unit but
    // two bytes.
    std::uint64_t units, bytes;
  };
  // Expected values computed independently over the UTF-16LE code units and the UTF-8 bytes.
  const Case cases[] = {
      {"", 0xcbf29ce484222325ull, 0xcbf29ce484222325ull},
      {"a", 0xaf63dc4c8601ec8cull, 0xaf63dc4c8601ec8cull},
      {"\xC3\xA9", 0xaf64644c8602d3a4ull, 0x0ac21707b7181e01ull},            // é: one unit E9
      {"\xE2\x82\xAC", 0xaf44214c85cc01cbull, 0x5646581b8855166bull},        // €: one unit 20AC
      {"\xF0\x9F\x98\x80", 0xe5e45a0a241b88d8ull, 0xfeff073875020288ull},    // 😀: D83D DE00
      {"Orvantis \xE2\x82\xAC" "5 \xF0\x9F\x98\x80", 0x41769970333cd9dfull, 0x79b1009fa69f22c3ull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codec::Fnv1a64Utf16(c.text), c.units) << c.text;
    EXPECT_EQ(codec::Fnv1a64(AsBytes(c.text)), c.bytes) << c.text;
  }
}

TEST(Hash, IncrementalHasherMixesTextsAndSeparators) {
  codec::Fnv1a64Hasher h;
  h.MixText("k");
  h.MixUnit(31);
  h.MixText("v");
  // Hashing in pieces equals hashing the joined text: MixText adds no length or end mark of its
  // own, and unit 31 is the character \x1F.
  EXPECT_EQ(h.value(), codec::Fnv1a64Utf16("k\x1Fv"));
  EXPECT_EQ(h.value(), 0x3c9751193557033bull);
  // The separator keeps ("ab", "c") apart from ("a", "bc").
  codec::Fnv1a64Hasher x, y;
  // Without the separator both hashers would see the same "abc" and give the same value.
  x.MixText("ab");
  x.MixUnit(31);
  x.MixText("c");
  y.MixText("a");
  y.MixUnit(31);
  y.MixText("bc");
  EXPECT_NE(x.value(), y.value());
  // A hasher that has mixed nothing holds the starting value, which is also the hash of empty
  // text.
  EXPECT_EQ(codec::Fnv1a64Hasher().value(), codec::kFnv64Offset);
}

// ---------------------------------------------------------------------------------------------
// Legacy cipher

TEST(Cipher, Pbkdf2HmacSha1MatchesPublishedVectors) {
  struct Case {
    int iterations;
    std::string hex;
  };
  const Case cases[] = {
      {1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
      {2, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
      {4096, "4b007901b765489abead49d926f721d065a429c1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(codec::HexLower(codec::Pbkdf2HmacSha1("password", AsBytes("salt"), c.iterations, 20)),
              c.hex);
  // SHA-1 yields 20 bytes per block, so 48 bytes take two full blocks and 8 bytes of a third.
  EXPECT_EQ(codec::Pbkdf2HmacSha1("password", AsBytes("salt"), 1, 48).size(), 48u);
  // An iteration count below 1 is answered with an empty key, so a caller has to check the size
  // before using it.
  EXPECT_TRUE(codec::Pbkdf2HmacSha1("password", AsBytes("salt"), 0, 20).empty());
  EXPECT_TRUE(codec::Pbkdf2HmacSha1("password", AsBytes("salt"), -3, 20).empty());
}

TEST(Cipher, Aes256CbcMatchesTheStandardAndRoundTrips) {
  const Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
  const Bytes block = FromHex("6bc1bee22e409f96e93d7e117393172a");
  const Bytes ct = codec::Aes256CbcEncrypt(key, iv, block);
  ASSERT_EQ(ct.size(), 32u);  // one data block and one block of padding
  // In CBC the first block depends only on the key, the IV and the first 16 bytes of plaintext. It
  // can therefore be compared with a vector that has no padding.
  EXPECT_EQ(codec::HexLower(std::span(ct).first(16)), "f58c4c04d6e5f1ba779eabfb5f7bfbd6");

  for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 1000u}) {
    const Bytes plain = Noise(n);
    const Bytes enc = codec::Aes256CbcEncrypt(key, iv, plain);
    // Padding adds 1 to 16 bytes, a whole block when the input already fits: 15 gives 16, 16 gives
    // 32 and 1000 gives (62 + 1) * 16 = 1008.
    EXPECT_EQ(enc.size(), (n / 16 + 1) * 16);
    const auto dec = codec::Aes256CbcDecrypt(key, iv, enc);
    ASSERT_TRUE(dec.has_value()) << n;
    EXPECT_EQ(*dec, plain);
  }
}

TEST(Cipher, Aes256CbcRefusesBadInput) {
  const Bytes key(32, 7), iv(16, 9);
  const Bytes ct = codec::Aes256CbcEncrypt(key, iv, AsBytes("legacy user record"));
  Bytes wrong_key = key;
  // The output carries no checksum, so a wrong key shows only through padding that makes no sense.
  // Key, IV and text are fixed, which keeps the result the same on each run.
  wrong_key[0] ^= 1;
  Bytes bad_pad = ct;
  // The 18 bytes of text fill two blocks. Changing one byte of the last ciphertext block scrambles
  // that whole block on decryption, its padding included.
  bad_pad.back() ^= 0x55;
  const std::vector<std::pair<const char*, std::optional<Bytes>>> cases = {
      {"wrong key", codec::Aes256CbcDecrypt(wrong_key, iv, ct)},
      {"bad padding", codec::Aes256CbcDecrypt(key, iv, bad_pad)},
      {"partial block", codec::Aes256CbcDecrypt(key, iv, std::span(ct).first(31))},
      {"empty", codec::Aes256CbcDecrypt(key, iv, {})},
      {"short key", codec::Aes256CbcDecrypt(std::span(key).first(16), iv, ct)},
      {"short iv", codec::Aes256CbcDecrypt(key, std::span(iv).first(8), ct)},
  };
  for (const auto& [name, result] : cases) EXPECT_FALSE(result.has_value()) << name;
  // Encryption signals a bad key size with empty output. This cannot be confused with a result,
  // since even empty plaintext encrypts to 16 bytes.
  EXPECT_TRUE(codec::Aes256CbcEncrypt(std::span(key).first(31), iv, AsBytes("x")).empty());
}

// ---------------------------------------------------------------------------------------------
// Binary writer and reader

TEST(Binary, WritesLittleEndianLayouts) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing, so a row can hold
    // one directly.
    void (*write)(BinaryWriter&);
    const char* hex;
  };
  // A varint stores seven bits per byte, lowest group first, with the top bit set while more bytes
  // follow: 300 = 2 * 128 + 44 becomes ac 02. String7 puts such a length before the text and
  // String32 a four-byte one. Both count bytes, not characters, so "hé" has length 3.
  const Case cases[] = {
      {"u8", [](BinaryWriter& w) { w.U8(0xAB); }, "ab"},
      {"i32", [](BinaryWriter& w) { w.I32(-2); }, "feffffff"},
      {"u32", [](BinaryWriter& w) { w.U32(0x01020304); }, "04030201"},
      {"i64", [](BinaryWriter& w) { w.I64(-1); }, "ffffffffffffffff"},
      {"u64", [](BinaryWriter& w) { w.U64(0x0102030405060708ull); }, "0807060504030201"},
      {"f32", [](BinaryWriter& w) { w.F32(1.0f); }, "0000803f"},
      {"f64", [](BinaryWriter& w) { w.F64(-2.5); }, "00000000000004c0"},
      {"varint 0", [](BinaryWriter& w) { w.VarUint(0); }, "00"},
      {"varint 5", [](BinaryWriter& w) { w.VarUint(5); }, "05"},
      {"varint 127", [](BinaryWriter& w) { w.VarUint(127); }, "7f"},
      {"varint 128", [](BinaryWriter& w) { w.VarUint(128); }, "8001"},
      {"varint 300", [](BinaryWriter& w) { w.VarUint(300); }, "ac02"},
      {"varint 16384", [](BinaryWriter& w) { w.VarUint(16384); }, "808001"},
      {"varint max", [](BinaryWriter& w) { w.VarUint(0xFFFFFFFFu); }, "ffffffff0f"},
      {"string7", [](BinaryWriter& w) { w.String7("h\xC3\xA9"); }, "0368c3a9"},
      {"string7 empty", [](BinaryWriter& w) { w.String7(""); }, "00"},
      {"string32", [](BinaryWriter& w) { w.String32("ab"); }, "020000006162"},
  };
  for (const Case& c : cases) {
    BinaryWriter w;
    c.write(w);
    EXPECT_EQ(codec::HexLower(w.bytes()), c.hex) << c.name;
  }
}

// The format carries no type tags, so the reads must follow the order of the writes exactly.
TEST(Binary, ReadsBackWhatWasWritten) {
  BinaryWriter w;
  w.U8(7);
  w.I32(std::numeric_limits<std::int32_t>::min());
  w.U32(0xDEADBEEF);
  w.I64(std::numeric_limits<std::int64_t>::min());
  w.U64(0xFFFFFFFFFFFFFFFFull);
  // -5/32 has an exact binary form, so comparing the floats with == is valid.
  w.F32(-0.15625f);
  w.F64(3.141592653589793);
  w.VarUint(300);
  w.VarUint(0xFFFFFFFFu);
  // A length of 300 needs two bytes of varint, which checks a prefix longer than one byte.
  w.String7(std::string(300, 'x'));
  w.String32("utf-8 \xE2\x82\xAC");
  // Raw writes no length, so the reader has to know that three bytes follow.
  w.Raw(std::string_view("end"));
  const Bytes bytes = w.Take();

  BinaryReader r(bytes);
  EXPECT_EQ(r.U8(), 7);
  EXPECT_EQ(r.I32(), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(r.U32(), 0xDEADBEEF);
  EXPECT_EQ(r.I64(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(r.U64(), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(r.F32(), -0.15625f);
  EXPECT_EQ(r.F64(), 3.141592653589793);
  EXPECT_EQ(r.VarUint(), 300u);
  EXPECT_EQ(r.VarUint(), 0xFFFFFFFFu);
  EXPECT_EQ(r.String7(), std::string(300, 'x'));
  EXPECT_EQ(r.String32(), "utf-8 \xE2\x82\xAC");
  EXPECT_EQ(r.RawString(3), "end");
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(Binary, EveryReadFailsPastTheEndAndTheFailureSticks) {
  struct Case {
    const char* name;
    const char* hex;
    bool (*read)(BinaryReader&);  // true when the read answered a zero value
  };
  // Lengths must be compared with the bytes that remain: adding ffffffff to a 32-bit position
  // would wrap around. Five varint bytes carry 35 bits, so the fifth may use only its low four; 1f
  // sets bit 32 and is refused, as is a fifth byte that asks for a sixth.
  const Case cases[] = {
      {"u8 of nothing", "", [](BinaryReader& r) { return r.U8() == 0; }},
      {"i32 of 3 bytes", "010203", [](BinaryReader& r) { return r.I32() == 0; }},
      {"u32 of 3 bytes", "ffffff", [](BinaryReader& r) { return r.U32() == 0; }},
      {"i64 of 7 bytes", "01020304050607", [](BinaryReader& r) { return r.I64() == 0; }},
      {"u64 of 7 bytes", "01020304050607", [](BinaryReader& r) { return r.U64() == 0; }},
      {"f32 of 2 bytes", "803f", [](BinaryReader& r) { return r.F32() == 0.0f; }},
      {"f64 of 4 bytes", "00000000", [](BinaryReader& r) { return r.F64() == 0.0; }},
      {"raw past end", "0102", [](BinaryReader& r) { return r.Raw(3).empty(); }},
      {"raw string past end", "41", [](BinaryReader& r) { return r.RawString(2).empty(); }},
      {"string7 length past end", "0a414243", [](BinaryReader& r) { return r.String7().empty(); }},
      {"string7 over max", "03414243", [](BinaryReader& r) { return r.String7(2).empty(); }},
      {"string7 unterminated length", "80", [](BinaryReader& r) { return r.String7().empty(); }},
      {"string32 length past end", "05000000414243",
       [](BinaryReader& r) { return r.String32().empty(); }},
      {"string32 huge length", "ffffffff41", [](BinaryReader& r) { return r.String32().empty(); }},
      {"string32 over max", "0300000041424344",
       [](BinaryReader& r) { return r.String32(2).empty(); }},
      {"varint unterminated", "8080", [](BinaryReader& r) { return r.VarUint() == 0; }},
      {"varint of 6 bytes", "808080808001", [](BinaryReader& r) { return r.VarUint() == 0; }},
      {"varint past 32 bits", "ffffffff1f", [](BinaryReader& r) { return r.VarUint() == 0; }},
      {"varint 5th byte continues", "ffffffff8f01", [](BinaryReader& r) { return r.VarUint() == 0; }},
  };
  for (const Case& c : cases) {
    const Bytes bytes = FromHex(c.hex);
    BinaryReader r(bytes);
    EXPECT_TRUE(c.read(r)) << c.name;
    EXPECT_FALSE(r.ok()) << c.name;
    // A failure leaves nothing to read, which ends a loop that runs on remaining(). AtEnd stays
    // false all the same, so it tells a complete read from a failed one.
    EXPECT_EQ(r.remaining(), 0u) << c.name;
    EXPECT_FALSE(r.AtEnd()) << c.name;
    // Failed once, failed for good: even a read that would fit answers zero.
    EXPECT_EQ(r.U8(), 0) << c.name;
    EXPECT_FALSE(r.ok()) << c.name;
  }
}

TEST(Binary, LengthsThatFitExactlyAreRead) {
  // Adjacent literals join into one: a one-byte length 3 with its text, a four-byte length 2, then
  // its text. The two reads use up all ten bytes.
  const Bytes bytes = FromHex("03414243" "02000000" "4445");
  BinaryReader r(bytes);
  // The maximum is inclusive, so a length equal to it passes.
  EXPECT_EQ(r.String7(3), "ABC");
  EXPECT_EQ(r.String32(2), "DE");
  EXPECT_TRUE(r.AtEnd());

  // The largest value that fits: four bytes give 28 one bits, and the fifth adds the last four.
  const Bytes five = FromHex("ffffffff0f");
  BinaryReader v(five);
  EXPECT_EQ(v.VarUint(), 0xFFFFFFFFu);
  EXPECT_TRUE(v.ok());

  // Strings come back byte for byte, malformed UTF-8 included: cleaning is the decoder's call.
  const Bytes raw = FromHex("02ff41");
  BinaryReader s(raw);
  // The literal is split because A is a hex digit, and "\xFFA" would be read as a single escape.
  EXPECT_EQ(s.String7(), "\xFF" "A");
}

TEST(Binary, PositionAndRemainingTrackReads) {
  const Bytes bytes(10, 1);
  BinaryReader r(bytes);
  EXPECT_EQ(r.remaining(), 10u);
  r.U32();
  EXPECT_EQ(r.position(), 4u);
  EXPECT_EQ(r.remaining(), 6u);
  EXPECT_FALSE(r.AtEnd());
  r.Raw(6);
  EXPECT_TRUE(r.AtEnd());
  // Fail can be called from outside, even after everything was read. A decoder can thus reject
  // values that were read correctly but make no sense, and AtEnd then turns false.
  r.Fail();
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.AtEnd());
}

}  // namespace
}  // namespace orv
