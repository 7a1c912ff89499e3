/*
 * Converts text between UTF-8, UTF-16 and code points, compares it in UTF-16 order and changes its
 * case. NextCodePoint is the one decoder and AppendUtf8 the one encoder; the conversions, counts
 * and mappings are loops around them, so malformed input turns into U+FFFD the same way
 * throughout. Case mapping searches two sorted run tables through MapWith, and the callers of
 * SimpleUpper and SimpleLower handle the dotted and dotless i. There is no mutable shared state,
 * but a decoding loop must check that its position is inside the text before it calls
 * NextCodePoint.
 */
#include "engine/platform/utf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace orv::utf {

namespace {

// Stands in for malformed input when decoding and for unencodable values when encoding. It is also
// a legitimate character, so seeing it in decoded text does not prove that the input was bad.
constexpr char32_t kReplacement = 0xFFFD;

// Continuation bytes have the form 10xxxxxx, so the top two bits decide: 0xA9 & 0xC0 is 0x80,
// while the lead byte 0xC3 gives 0xC0.
bool IsCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// How many of the 8 bytes at p, from the first, are ASCII (memcpy: no alignment assumed).
std::size_t AsciiPrefix8(const char* p) {
  // All 8 bytes are read at once, so the caller must have checked that p has 8 readable bytes
  // left.
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  // Keeps the top bit of each byte, which is set exactly in the non-ASCII ones.
  const std::uint64_t high = w & 0x8080808080808080ull;
  if (high == 0) return 8;
  if constexpr (std::endian::native == std::endian::little) {
    // On little-endian the first byte is the lowest, so the lowest set bit belongs to the first
    // non-ASCII byte. With that byte at index 3 the bit is number 31, and 31 / 8 gives 3.
    return static_cast<std::size_t>(std::countr_zero(high)) / 8;
  } else {
    // The loop needs no bound: high is not zero, so one of the 8 bytes stops it.
    std::size_t i = 0;
    while (static_cast<unsigned char>(p[i]) < 0x80) ++i;
    return i;
  }
}

// One run of a case mapping: first, first + stride, ... (count code points) each map to cp + delta.
struct CaseRun {
  char32_t first;
  std::uint16_t count;
  // A stride of 2 covers blocks where upper and lower case alternate: {0x0101, 24, 2, -1} holds
  // 0x0101, 0x0103 and so on up to 0x012F, and skips the capitals between them.
  std::uint8_t stride;
  // Needs 32 bits and a sign, since the tables hold distances such as 42319 and -42319.
  std::int32_t delta;
};

// Generated from the Unicode 14 simple case mappings (UnicodeData fields 12 and 13).
constexpr CaseRun kUpperRuns[] = {
#define R(first, count, stride, delta) {first, count, stride, delta}
    R(0x0061, 26, 1, -32), R(0x00B5, 1, 1, 743), R(0x00E0, 23, 1, -32), R(0x00F8, 7, 1, -32),
    R(0x00FF, 1, 1, 121), R(0x0101, 24, 2, -1), R(0x0131, 1, 1, -232), R(0x0133, 3, 2, -1),
    R(0x013A, 8, 2, -1), R(0x014B, 23, 2, -1), R(0x017A, 3, 2, -1), R(0x017F, 1, 1, -300),
    R(0x0180, 1, 1, 195), R(0x0183, 2, 2, -1), R(0x0188, 1, 1, -1), R(0x018C, 1, 1, -1),
    R(0x0192, 1, 1, -1), R(0x0195, 1, 1, 97), R(0x0199, 1, 1, -1), R(0x019A, 1, 1, 163),
    R(0x019E, 1, 1, 130), R(0x01A1, 3, 2, -1), R(0x01A8, 1, 1, -1), R(0x01AD, 1, 1, -1),
    R(0x01B0, 1, 1, -1), R(0x01B4, 2, 2, -1), R(0x01B9, 1, 1, -1), R(0x01BD, 1, 1, -1),
    R(0x01BF, 1, 1, 56), R(0x01C5, 1, 1, -1), R(0x01C6, 1, 1, -2), R(0x01C8, 1, 1, -1),
    R(0x01C9, 1, 1, -2), R(0x01CB, 1, 1, -1), R(0x01CC, 1, 1, -2), R(0x01CE, 8, 2, -1),
    R(0x01DD, 1, 1, -79), R(0x01DF, 9, 2, -1), R(0x01F2, 1, 1, -1), R(0x01F3, 1, 1, -2),
    R(0x01F5, 1, 1, -1), R(0x01F9, 20, 2, -1), R(0x0223, 9, 2, -1), R(0x023C, 1, 1, -1),
    R(0x023F, 2, 1, 10815), R(0x0242, 1, 1, -1), R(0x0247, 5, 2, -1), R(0x0250, 1, 1, 10783),
    R(0x0251, 1, 1, 10780), R(0x0252, 1, 1, 10782), R(0x0253, 1, 1, -210), R(0x0254, 1, 1, -206),
    R(0x0256, 2, 1, -205), R(0x0259, 1, 1, -202), R(0x025B, 1, 1, -203), R(0x025C, 1, 1, 42319),
    R(0x0260, 1, 1, -205), R(0x0261, 1, 1, 42315), R(0x0263, 1, 1, -207), R(0x0265, 1, 1, 42280),
    R(0x0266, 1, 1, 42308), R(0x0268, 1, 1, -209), R(0x0269, 1, 1, -211), R(0x026A, 1, 1, 42308),
    R(0x026B, 1, 1, 10743), R(0x026C, 1, 1, 42305), R(0x026F, 1, 1, -211), R(0x0271, 1, 1, 10749),
    R(0x0272, 1, 1, -213), R(0x0275, 1, 1, -214), R(0x027D, 1, 1, 10727), R(0x0280, 1, 1, -218),
    R(0x0282, 1, 1, 42307), R(0x0283, 1, 1, -218), R(0x0287, 1, 1, 42282), R(0x0288, 1, 1, -218),
    R(0x0289, 1, 1, -69), R(0x028A, 2, 1, -217), R(0x028C, 1, 1, -71), R(0x0292, 1, 1, -219),
    R(0x029D, 1, 1, 42261), R(0x029E, 1, 1, 42258), R(0x0345, 1, 1, 84), R(0x0371, 2, 2, -1),
    R(0x0377, 1, 1, -1), R(0x037B, 3, 1, 130), R(0x03AC, 1, 1, -38), R(0x03AD, 3, 1, -37),
    R(0x03B1, 17, 1, -32), R(0x03C2, 1, 1, -31), R(0x03C3, 9, 1, -32), R(0x03CC, 1, 1, -64),
    R(0x03CD, 2, 1, -63), R(0x03D0, 1, 1, -62), R(0x03D1, 1, 1, -57), R(0x03D5, 1, 1, -47),
    R(0x03D6, 1, 1, -54), R(0x03D7, 1, 1, -8), R(0x03D9, 12, 2, -1), R(0x03F0, 1, 1, -86),
    R(0x03F1, 1, 1, -80), R(0x03F2, 1, 1, 7), R(0x03F3, 1, 1, -116), R(0x03F5, 1, 1, -96),
    R(0x03F8, 1, 1, -1), R(0x03FB, 1, 1, -1), R(0x0430, 32, 1, -32), R(0x0450, 16, 1, -80),
    R(0x0461, 17, 2, -1), R(0x048B, 27, 2, -1), R(0x04C2, 7, 2, -1), R(0x04CF, 1, 1, -15),
    R(0x04D1, 48, 2, -1), R(0x0561, 38, 1, -48), R(0x10D0, 43, 1, 3008), R(0x10FD, 3, 1, 3008),
    R(0x13F8, 6, 1, -8), R(0x1C80, 1, 1, -6254), R(0x1C81, 1, 1, -6253), R(0x1C82, 1, 1, -6244),
    R(0x1C83, 2, 1, -6242), R(0x1C85, 1, 1, -6243), R(0x1C86, 1, 1, -6236), R(0x1C87, 1, 1, -6181),
    R(0x1C88, 1, 1, 35266), R(0x1D79, 1, 1, 35332), R(0x1D7D, 1, 1, 3814), R(0x1D8E, 1, 1, 35384),
    R(0x1E01, 75, 2, -1), R(0x1E9B, 1, 1, -59), R(0x1EA1, 48, 2, -1), R(0x1F00, 8, 1, 8),
    R(0x1F10, 6, 1, 8), R(0x1F20, 8, 1, 8), R(0x1F30, 8, 1, 8), R(0x1F40, 6, 1, 8),
    R(0x1F51, 4, 2, 8), R(0x1F60, 8, 1, 8), R(0x1F70, 2, 1, 74), R(0x1F72, 4, 1, 86),
    R(0x1F76, 2, 1, 100), R(0x1F78, 2, 1, 128), R(0x1F7A, 2, 1, 112), R(0x1F7C, 2, 1, 126),
    R(0x1F80, 8, 1, 8), R(0x1F90, 8, 1, 8), R(0x1FA0, 8, 1, 8), R(0x1FB0, 2, 1, 8),
    R(0x1FB3, 1, 1, 9), R(0x1FBE, 1, 1, -7205), R(0x1FC3, 1, 1, 9), R(0x1FD0, 2, 1, 8),
    R(0x1FE0, 2, 1, 8), R(0x1FE5, 1, 1, 7), R(0x1FF3, 1, 1, 9), R(0x214E, 1, 1, -28),
    R(0x2170, 16, 1, -16), R(0x2184, 1, 1, -1), R(0x24D0, 26, 1, -26), R(0x2C30, 48, 1, -48),
    R(0x2C61, 1, 1, -1), R(0x2C65, 1, 1, -10795), R(0x2C66, 1, 1, -10792), R(0x2C68, 3, 2, -1),
    R(0x2C73, 1, 1, -1), R(0x2C76, 1, 1, -1), R(0x2C81, 50, 2, -1), R(0x2CEC, 2, 2, -1),
    R(0x2CF3, 1, 1, -1), R(0x2D00, 38, 1, -7264), R(0x2D27, 1, 1, -7264), R(0x2D2D, 1, 1, -7264),
    R(0xA641, 23, 2, -1), R(0xA681, 14, 2, -1), R(0xA723, 7, 2, -1), R(0xA733, 31, 2, -1),
    R(0xA77A, 2, 2, -1), R(0xA77F, 5, 2, -1), R(0xA78C, 1, 1, -1), R(0xA791, 2, 2, -1),
    R(0xA794, 1, 1, 48), R(0xA797, 10, 2, -1), R(0xA7B5, 8, 2, -1), R(0xA7C8, 2, 2, -1),
    R(0xA7D1, 1, 1, -1), R(0xA7D7, 2, 2, -1), R(0xA7F6, 1, 1, -1), R(0xAB53, 1, 1, -928),
    R(0xAB70, 80, 1, -38864), R(0xFF41, 26, 1, -32), R(0x10428, 40, 1, -40), R(0x104D8, 36, 1, -40),
    R(0x10597, 11, 1, -39), R(0x105A3, 15, 1, -39), R(0x105B3, 7, 1, -39), R(0x105BB, 2, 1, -39),
    R(0x10CC0, 51, 1, -64), R(0x118C0, 32, 1, -32), R(0x16E60, 32, 1, -32), R(0x1E922, 34, 1, -34),

};

// Must stay sorted by first, as must kUpperRuns, because MapWith does a binary search. The two are
// not mirror images, so neither can be derived from the other: U+1E9E maps down to U+00DF here,
// but U+00DF has no upper-case run.
constexpr CaseRun kLowerRuns[] = {
    R(0x0041, 26, 1, 32), R(0x00C0, 23, 1, 32), R(0x00D8, 7, 1, 32), R(0x0100, 24, 2, 1),
    R(0x0130, 1, 1, -199), R(0x0132, 3, 2, 1), R(0x0139, 8, 2, 1), R(0x014A, 23, 2, 1),
    R(0x0178, 1, 1, -121), R(0x0179, 3, 2, 1), R(0x0181, 1, 1, 210), R(0x0182, 2, 2, 1),
    R(0x0186, 1, 1, 206), R(0x0187, 1, 1, 1), R(0x0189, 2, 1, 205), R(0x018B, 1, 1, 1),
    R(0x018E, 1, 1, 79), R(0x018F, 1, 1, 202), R(0x0190, 1, 1, 203), R(0x0191, 1, 1, 1),
    R(0x0193, 1, 1, 205), R(0x0194, 1, 1, 207), R(0x0196, 1, 1, 211), R(0x0197, 1, 1, 209),
    R(0x0198, 1, 1, 1), R(0x019C, 1, 1, 211), R(0x019D, 1, 1, 213), R(0x019F, 1, 1, 214),
    R(0x01A0, 3, 2, 1), R(0x01A6, 1, 1, 218), R(0x01A7, 1, 1, 1), R(0x01A9, 1, 1, 218),
    R(0x01AC, 1, 1, 1), R(0x01AE, 1, 1, 218), R(0x01AF, 1, 1, 1), R(0x01B1, 2, 1, 217),
    R(0x01B3, 2, 2, 1), R(0x01B7, 1, 1, 219), R(0x01B8, 1, 1, 1), R(0x01BC, 1, 1, 1),
    R(0x01C4, 1, 1, 2), R(0x01C5, 1, 1, 1), R(0x01C7, 1, 1, 2), R(0x01C8, 1, 1, 1),
    R(0x01CA, 1, 1, 2), R(0x01CB, 9, 2, 1), R(0x01DE, 9, 2, 1), R(0x01F1, 1, 1, 2),
    R(0x01F2, 2, 2, 1), R(0x01F6, 1, 1, -97), R(0x01F7, 1, 1, -56), R(0x01F8, 20, 2, 1),
    R(0x0220, 1, 1, -130), R(0x0222, 9, 2, 1), R(0x023A, 1, 1, 10795), R(0x023B, 1, 1, 1),
    R(0x023D, 1, 1, -163), R(0x023E, 1, 1, 10792), R(0x0241, 1, 1, 1), R(0x0243, 1, 1, -195),
    R(0x0244, 1, 1, 69), R(0x0245, 1, 1, 71), R(0x0246, 5, 2, 1), R(0x0370, 2, 2, 1),
    R(0x0376, 1, 1, 1), R(0x037F, 1, 1, 116), R(0x0386, 1, 1, 38), R(0x0388, 3, 1, 37),
    R(0x038C, 1, 1, 64), R(0x038E, 2, 1, 63), R(0x0391, 17, 1, 32), R(0x03A3, 9, 1, 32),
    R(0x03CF, 1, 1, 8), R(0x03D8, 12, 2, 1), R(0x03F4, 1, 1, -60), R(0x03F7, 1, 1, 1),
    R(0x03F9, 1, 1, -7), R(0x03FA, 1, 1, 1), R(0x03FD, 3, 1, -130), R(0x0400, 16, 1, 80),
    R(0x0410, 32, 1, 32), R(0x0460, 17, 2, 1), R(0x048A, 27, 2, 1), R(0x04C0, 1, 1, 15),
    R(0x04C1, 7, 2, 1), R(0x04D0, 48, 2, 1), R(0x0531, 38, 1, 48), R(0x10A0, 38, 1, 7264),
    R(0x10C7, 1, 1, 7264), R(0x10CD, 1, 1, 7264), R(0x13A0, 80, 1, 38864), R(0x13F0, 6, 1, 8),
    R(0x1C90, 43, 1, -3008), R(0x1CBD, 3, 1, -3008), R(0x1E00, 75, 2, 1), R(0x1E9E, 1, 1, -7615),
    R(0x1EA0, 48, 2, 1), R(0x1F08, 8, 1, -8), R(0x1F18, 6, 1, -8), R(0x1F28, 8, 1, -8),
    R(0x1F38, 8, 1, -8), R(0x1F48, 6, 1, -8), R(0x1F59, 4, 2, -8), R(0x1F68, 8, 1, -8),
    R(0x1F88, 8, 1, -8), R(0x1F98, 8, 1, -8), R(0x1FA8, 8, 1, -8), R(0x1FB8, 2, 1, -8),
    R(0x1FBA, 2, 1, -74), R(0x1FBC, 1, 1, -9), R(0x1FC8, 4, 1, -86), R(0x1FCC, 1, 1, -9),
    R(0x1FD8, 2, 1, -8), R(0x1FDA, 2, 1, -100), R(0x1FE8, 2, 1, -8), R(0x1FEA, 2, 1, -112),
    R(0x1FEC, 1, 1, -7), R(0x1FF8, 2, 1, -128), R(0x1FFA, 2, 1, -126), R(0x1FFC, 1, 1, -9),
    R(0x2126, 1, 1, -7517), R(0x212A, 1, 1, -8383), R(0x212B, 1, 1, -8262), R(0x2132, 1, 1, 28),
    R(0x2160, 16, 1, 16), R(0x2183, 1, 1, 1), R(0x24B6, 26, 1, 26), R(0x2C00, 48, 1, 48),
    R(0x2C60, 1, 1, 1), R(0x2C62, 1, 1, -10743), R(0x2C63, 1, 1, -3814), R(0x2C64, 1, 1, -10727),
    R(0x2C67, 3, 2, 1), R(0x2C6D, 1, 1, -10780), R(0x2C6E, 1, 1, -10749), R(0x2C6F, 1, 1, -10783),
    R(0x2C70, 1, 1, -10782), R(0x2C72, 1, 1, 1), R(0x2C75, 1, 1, 1), R(0x2C7E, 2, 1, -10815),
    R(0x2C80, 50, 2, 1), R(0x2CEB, 2, 2, 1), R(0x2CF2, 1, 1, 1), R(0xA640, 23, 2, 1),
    R(0xA680, 14, 2, 1), R(0xA722, 7, 2, 1), R(0xA732, 31, 2, 1), R(0xA779, 2, 2, 1),
    R(0xA77D, 1, 1, -35332), R(0xA77E, 5, 2, 1), R(0xA78B, 1, 1, 1), R(0xA78D, 1, 1, -42280),
    R(0xA790, 2, 2, 1), R(0xA796, 10, 2, 1), R(0xA7AA, 1, 1, -42308), R(0xA7AB, 1, 1, -42319),
    R(0xA7AC, 1, 1, -42315), R(0xA7AD, 1, 1, -42305), R(0xA7AE, 1, 1, -42308), R(0xA7B0, 1, 1, -42258),
    R(0xA7B1, 1, 1, -42282), R(0xA7B2, 1, 1, -42261), R(0xA7B3, 1, 1, 928), R(0xA7B4, 8, 2, 1),
    R(0xA7C4, 1, 1, -48), R(0xA7C5, 1, 1, -42307), R(0xA7C6, 1, 1, -35384), R(0xA7C7, 2, 2, 1),
    R(0xA7D0, 1, 1, 1), R(0xA7D6, 2, 2, 1), R(0xA7F5, 1, 1, 1), R(0xFF21, 26, 1, 32),
    R(0x10400, 40, 1, 40), R(0x104B0, 36, 1, 40), R(0x10570, 11, 1, 39), R(0x1057C, 15, 1, 39),
    R(0x1058C, 7, 1, 39), R(0x10594, 2, 1, 39), R(0x10C80, 51, 1, 64), R(0x118A0, 32, 1, 32),
    R(0x16E40, 32, 1, 32), R(0x1E900, 34, 1, 34),
#undef R
};

// Looks cp up in one run table and returns it unchanged when no run holds it. With kUpperRuns,
// 0x0103 finds the run at 0x0101 with offset 2, a multiple of the stride and step 1 of 24, so it
// becomes 0x0102. 0x0102 itself has offset 1, falls between the steps and stays.
char32_t MapWith(const CaseRun* begin, const CaseRun* end, char32_t cp) {
  // The last run starting at or before cp; runs never overlap, so only it can hold cp.
  const CaseRun* it =
      std::upper_bound(begin, end, cp, [](char32_t c, const CaseRun& r) { return c < r.first; });
  // cp lies before the first run; stepping back from here would leave the array.
  if (it == begin) return cp;
  --it;
  const char32_t offset = cp - it->first;
  // The first test rejects code points between the steps of a run, the second those in the gap
  // after its last step.
  if (offset % it->stride != 0 || offset / it->stride >= it->count) return cp;
  // Added as signed numbers because delta can be negative. Only members of a run get here, so the
  // cast cannot overflow.
  return static_cast<char32_t>(static_cast<std::int32_t>(cp) + it->delta);
}

// Code points of a UTF-8 text mapped one by one into a new UTF-8 text.
template <typename Map>
std::string MapText(std::string_view utf8, Map map) {
  std::string out;
  // A first guess, not a bound, as a mapping can change the encoded length: U+0250 takes two bytes
  // and its capital U+2C6F takes three.
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[pos]);
    // ASCII skips the decoder but not the map, since a map may take it out of ASCII, as the Turkic
    // one does with i.
    if (c < 0x80) {
      AppendUtf8(out, map(static_cast<char32_t>(c)));
      ++pos;
      continue;
    }
    // NextCodePoint moves pos forward itself. Malformed bytes reach the map as U+FFFD, so the
    // result is well-formed even when the input is not.
    AppendUtf8(out, map(NextCodePoint(utf8, pos)));
  }
  return out;
}

// Order key of a code point's first UTF-16 unit: supplementary code points start with a high
// surrogate (D800-DBFF), which sorts below U+E000..U+FFFF.
std::uint32_t FirstUnit(char32_t cp) {
  // U+1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D, so it sorts before U+FF41 although its code
  // point is larger.
  return cp < 0x10000 ? cp : 0xD800 + ((cp - 0x10000) >> 10);
}

int CompareCodePointsAsUtf16(char32_t a, char32_t b) {
  if (a == b) return 0;
  const std::uint32_t ua = FirstUnit(a), ub = FirstUnit(b);
  if (ua != ub) return ua < ub ? -1 : 1;
  return a < b ? -1 : 1;  // same high surrogate: the low surrogates follow code point order
}

}  // namespace

// Moves pos by at least one byte on every path, which is what makes the callers' loops end. It
// reads s[pos] without a check, so pos must be inside the text.
char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
  const std::size_t n = s.size();
  const unsigned char c0 = static_cast<unsigned char>(s[pos]);
  if (c0 < 0x80) {
    ++pos;
    return c0;
  }
  // Second-byte bounds per lead byte; anything else is an ill-formed subpart.
  int need;
  // This range applies to the second byte alone; later bytes may be any continuation byte. Four
  // lead bytes narrow it below.
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t cp;
  // C0 and C1 are left out because they could only spell values below 0x80, which have a one-byte
  // form.
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    need = 1;
    cp = c0 & 0x1F;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    need = 2;
    cp = c0 & 0x0F;
    // A smaller second byte would spell a value below U+0800, which already fits in two bytes.
    if (c0 == 0xE0) lo = 0xA0;
    if (c0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    need = 3;
    cp = c0 & 0x07;
    // A smaller second byte would spell a value below U+10000, which already fits in three bytes.
    if (c0 == 0xF0) lo = 0x90;
    if (c0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    // A stray continuation byte or a byte that cannot lead a sequence is consumed alone, giving
    // one U+FFFD for each.
    ++pos;
    return kReplacement;
  }
  std::size_t p = pos + 1;
  for (int i = 0; i < need; ++i, ++p) {
    // The text ends inside a sequence. The bytes accepted so far make one replacement: a final E2
    // 82 yields a single U+FFFD.
    if (p >= n) {
      pos = p;
      return kReplacement;
    }
    const unsigned char c = static_cast<unsigned char>(s[p]);
    const bool ok = i == 0 ? (c >= lo && c <= hi) : IsCont(c);
    if (!ok) {
      // For E2 82 41 pos stops at the 41, so the letter A survives the broken sequence before it.
      pos = p;  // the offending byte starts the next sequence
      return kReplacement;
    }
    // Each continuation byte adds six bits: C3 A9 starts with 0x03 and becomes (0x03 << 6) | 0x29
    // = 0xE9.
    cp = (cp << 6) | (c & 0x3F);
  }
  pos = p;
  return cp;
}

// Runs the same decoder as the conversions and looks for replacements it made, so both agree on
// what is malformed. Empty text is valid.
bool IsValidUtf8(std::string_view utf8) {
  const std::size_t n = utf8.size();
  std::size_t pos = 0;
  while (pos < n) {
    if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
      // A run of ASCII (a save's Base64, most of any text) 8 bytes at a time, up to its first
      // non-ASCII byte, which the decoder then judges.
      while (pos + 8 <= n) {
        const std::size_t ascii = AsciiPrefix8(utf8.data() + pos);
        pos += ascii;
        // Fewer than 8 means the next byte is non-ASCII. The byte loop below then stops at once;
        // it does real work on the last few bytes, where a full block no longer fits.
        if (ascii < 8) break;
      }
      while (pos < n && static_cast<unsigned char>(utf8[pos]) < 0x80) ++pos;
      continue;
    }
    // Remembers where the sequence began, so that its own bytes can be checked. The length would
    // not be enough: F0 9F 98 cut off by the end of the text also consumes three bytes and yields
    // U+FFFD.
    const std::size_t start = pos;
    const char32_t cp = NextCodePoint(utf8, pos);
    // A genuine U+FFFD is three bytes EF BF BD; a replacement for bad input never spans those.
    if (cp == kReplacement && !(pos - start == 3 && utf8.substr(start, 3) == "\xEF\xBF\xBD"))
      return false;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Replaced before the length is chosen, so the three-byte branch writes EF BF BD and the output
  // stays well-formed whatever cp is.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // U+00E9 becomes C3 A9: its top bits 0x03 go into the lead byte and its low six bits 0x29 into
    // the continuation byte.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC becomes E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // U+1F600 becomes F0 9F 98 80.
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for the whole result: a sequence of one to three bytes gives one unit, a four-byte one
  // gives two, and a malformed one gives one unit for at least one byte.
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t cp = NextCodePoint(utf8, pos);
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // Subtracting 0x10000 leaves 20 bits, ten for each surrogate. U+1F600 leaves 0xF600, which
      // splits into D83D and DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

std::string ToUtf8(std::u16string_view utf16) {
  std::string out;
  // A lower bound, exact for ASCII; a single unit can need three bytes, so the string may still
  // grow.
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char32_t u = utf16[i];
    // The length test comes before the read of the next unit, so a high surrogate at the very end
    // counts as unpaired.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      // Steps over the low surrogate, which would otherwise be seen again as a lone one.
      ++i;
    } else {
      AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD
    }
  }
  return out;
}

// The result is never empty: U+0000 gives a string of one zero byte, and a value that cannot be
// encoded gives U+FFFD.
std::string FromCodePoint(char32_t cp) {
  std::string out;
  AppendUtf8(out, cp);
  return out;
}

std::u32string ToCodePoints(std::string_view utf8) {
  std::u32string out;
  // One element per byte is the most that can be needed, since a code point or a replacement
  // consumes at least one byte.
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) out.push_back(NextCodePoint(utf8, pos));
  return out;
}

// Equals ToUtf16(utf8).size() without building the string, so a malformed sequence counts as one
// unit.
std::size_t Utf16Length(std::string_view utf8) {
  std::size_t count = 0, pos = 0;
  while (pos < utf8.size()) {
    if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
      ++pos;
      ++count;
      continue;
    }
    count += NextCodePoint(utf8, pos) >= 0x10000 ? 2 : 1;
  }
  return count;
}

// Walks both texts in step and stops at the first difference, without converting either. Malformed
// sequences compare as U+FFFD, so a result of 0 does not prove equal bytes: the lone bytes FE and
// FF compare equal.
int CompareOrdinal(std::string_view a, std::string_view b) {
  std::size_t pa = 0, pb = 0;
  while (pa < a.size() && pb < b.size()) {
    const unsigned char ca = static_cast<unsigned char>(a[pa]);
    const unsigned char cb = static_cast<unsigned char>(b[pb]);
    // Both sides must be ASCII for the byte comparison; a mixed pair goes to the decoder below.
    if (ca < 0x80 && cb < 0x80) {
      if (ca != cb) return ca < cb ? -1 : 1;
      ++pa;
      ++pb;
      continue;
    }
    // The two calls advance separate positions, so the order in which the arguments are evaluated
    // does not matter.
    const int c = CompareCodePointsAsUtf16(NextCodePoint(a, pa), NextCodePoint(b, pb));
    if (c != 0) return c;
  }
  // At most one text has something left here, and the longer one sorts after its own prefix.
  if (pa < a.size()) return 1;
  if (pb < b.size()) return -1;
  return 0;
}

// Works on UTF-16 units, so case pairs beyond U+FFFF stay different: U+10400 and U+10428 share
// their first surrogate and differ in the second.
int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b) {
  const std::u16string ua = ToUtf16(a), ub = ToUtf16(b);
  const std::size_t n = std::min(ua.size(), ub.size());
  for (std::size_t i = 0; i < n; ++i) {
    char32_t x = ua[i], y = ub[i];
    if (x == y) continue;
    // Surrogate units map to themselves, so a pair is compared unit by unit unchanged.
    x = x == 0x0131 ? x : SimpleUpper(x);
    y = y == 0x0131 ? y : SimpleUpper(y);
    // Differing units are ordered by their upper-case forms, so a (0x41 once mapped) sorts before
    // the underscore (0x5F), the reverse of CompareOrdinal.
    if (x != y) return x < y ? -1 : 1;
  }
  if (ua.size() == ub.size()) return 0;
  return ua.size() < ub.size() ? -1 : 1;
}

char32_t SimpleUpper(char32_t cp) {
  // Gives what the table would give for ASCII, without the search.
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
  return MapWith(std::begin(kUpperRuns), std::end(kUpperRuns), cp);
}

char32_t SimpleLower(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  return MapWith(std::begin(kLowerRuns), std::end(kLowerRuns), cp);
}

std::string ToUpperInvariant(std::string_view utf8) {
  // The exception must come before SimpleUpper, whose table sends U+0131 to I.
  return MapText(utf8, [](char32_t cp) { return cp == 0x0131 ? cp : SimpleUpper(cp); });
}

std::string ToLowerInvariant(std::string_view utf8) {
  // The table sends U+0130 to a plain i, so it is caught first.
  return MapText(utf8, [](char32_t cp) { return cp == 0x0130 ? cp : SimpleLower(cp); });
}

bool IsTurkicCulture(std::string_view culture) {
  const std::size_t dash = culture.find_first_of("-_");
  // Without a separator dash is npos and the whole name is taken. An empty name then fails the
  // length test.
  const std::string_view lang = culture.substr(0, dash);
  if (lang.size() != 2) return false;
  // Setting bit 0x20 lowers ASCII capitals: T is 0x54 and becomes 0x74. Just the two cases of a
  // letter can give that letter, so no other character matches.
  const char a = static_cast<char>(lang[0] | 0x20), b = static_cast<char>(lang[1] | 0x20);
  return (a == 't' && b == 'r') || (a == 'a' && b == 'z');
}

std::string ToUpper(std::string_view utf8, std::string_view culture) {
  if (!IsTurkicCulture(culture)) return ToUpperInvariant(utf8);
  // Only i needs an override. U+0131 goes straight to SimpleUpper, without the invariant
  // exception, and becomes I.
  return MapText(utf8, [](char32_t cp) { return cp == U'i' ? char32_t{0x0130} : SimpleUpper(cp); });
}

std::string ToLower(std::string_view utf8, std::string_view culture) {
  if (!IsTurkicCulture(culture)) return ToLowerInvariant(utf8);
  return MapText(utf8, [](char32_t cp) { return cp == U'I' ? char32_t{0x0131} : SimpleLower(cp); });
}

}  // namespace orv::utf
