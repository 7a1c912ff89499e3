/*
 * Classifies an install by its attribution texts: the campaign is split into words and looked up
 * in a token list, then the network name decides between the remaining segments. The UTF-8 reader
 * and the letter test below serve only that splitting, while comparisons fold ASCII case alone.
 * The fingerprint joins the identifying fields so that a caller can tell a changed record from one
 * it has seen.
 */
#include "game/analytics/acquisition_info.h"

#include <cstdint>

namespace orv {
namespace {

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return LowerAscii(a) == LowerAscii(b); }

// One code point of UTF-8 at `i` (advancing it); a broken sequence reads as one separator byte.
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0x20;
  }
  // The mask keeps the payload bits of the lead byte: 0x1f for two bytes, 0x0f for three, 0x07 for
  // four. For C3 A9 that is 3, then (3 << 6) | 0x29 = 0xE9.
  std::uint32_t cp = len == 1 ? c : c & (0xff >> (len + 1));
  for (int k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc >> 6) != 0x2) {
      ++i;
      return 0x20;
    }
    cp = (cp << 6) | (cc & 0x3f);
  }
  i += len;
  return cp;
}

// Letters and digits of any script count; the Latin-1 and general punctuation, symbols and
// spaces do not.
bool IsLetterOrDigit(std::uint32_t cp) {
  if (cp < 0x80) return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  if (cp <= 0xbf || cp == 0xd7 || cp == 0xf7) return cp == 0xaa || cp == 0xb5 || cp == 0xba;
  if (cp >= 0x2000 && cp <= 0x2bff) return false;  // punctuation, symbols, arrows, shapes
  if (cp >= 0x3000 && cp <= 0x303f) return false;  // CJK punctuation
  if (cp >= 0xfe30 && cp <= 0xfe4f) return false;
  if (cp >= 0xff00 && cp <= 0xff0f) return false;
  return true;
}

}  // namespace

const std::vector<std::string>& AcquisitionInfo::AdRoasTokens() {
  static const std::vector<std::string> tokens{"ADROAS"};
  return tokens;
}

bool AcquisitionInfo::HasToken(std::string_view text, const std::vector<std::string>& tokens) {
  if (text.empty()) return false;
  auto matches = [&](std::string_view piece) {
    if (piece.empty()) return false;
    for (const auto& t : tokens)
      if (EqualsIgnoreCase(piece, t)) return true;
    return false;
  };
  // `start` is where the current piece begins and `at` where the character just read began, so a
  // multi-byte separator stays out of both neighbouring pieces. "summer_adroas-v2" gives "summer",
  // "adroas" and "v2"; "adroas2" is one piece and does not match.
  std::size_t start = 0, i = 0;
  while (i < text.size()) {
    const std::size_t at = i;
    if (!IsLetterOrDigit(NextCodePoint(text, i))) {
      if (matches(text.substr(start, at - start))) return true;
      start = i;
    }
  }
  // The last piece has no separator after it, so the loop never tests it.
  return matches(text.substr(start));
}

// The order matters: a campaign token wins even over an organic network, and any network not
// recognised here, an empty one included, ends as paid.
std::string AcquisitionInfo::Segment() const {
  if (HasToken(Campaign, AdRoasTokens())) return SegmentAdRoas;
  if (LowerAscii(Network).find("organic") != std::string::npos) return SegmentOrganic;
  if (EqualsIgnoreCase(Network, "Unattributed")) return SegmentUnattributed;
  if (EqualsIgnoreCase(Network, "Untrusted Devices")) return SegmentUntrusted;
  return SegmentPaid;
}

// The cost fields are left out, so a record that differs only in cost has the same fingerprint.
std::string AcquisitionInfo::Fingerprint() const {
  return Network + "|" + Campaign + "|" + Adgroup + "|" + Creative + "|" + TrackerToken;
}

}  // namespace orv
