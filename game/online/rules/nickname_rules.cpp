/*
 * Judges a nickname by trimming it, then testing length, characters and banned words in that
 * order, and reports the first rule broken. The word list becomes a single regular expression that
 * also covers look-alike characters; it is built on first use and shared by later checks.
 */
#include "game/online/rules/nickname_rules.h"

#include <cctype>

namespace orv::online {
namespace {

// Swear words and their inflections, sexual and anatomical terms, pornography terms, slurs, hate
// and sexual-violence terms and chat abbreviations built on swear words. Content: change freely,
// lower-case ASCII letters only.
const char* const kBannedWords[] = {
    // swearing
    "fuck", "fucks", "fucked", "fucker", "fuckers", "fucking", "fuckin", "motherfucker",
    "motherfuckers", "shit", "shits", "shitty", "shitting", "shithead", "bullshit", "bitch", "bitches",
    "bitchy", "bastard", "bastards", "ass", "asshole", "assholes", "arse", "arsehole", "dumbass",
    "jackass", "dick", "dicks", "dickhead", "cock", "cocks", "cocksucker", "cunt", "cunts", "piss",
    "pissed", "pissing", "prick", "twat", "twats", "wank", "wanker", "wankers", "bollocks",
    "douche", "douchebag", "slut", "sluts", "whore", "whores", "skank",
    // sexual and anatomical
    "penis", "vagina", "pussy", "pussies", "tits", "titties", "boobs", "boobies", "clit", "dildo",
    "blowjob", "handjob", "rimjob", "cum", "cumshot", "jizz", "orgasm", "orgy", "anal", "anus",
    "scrotum", "testicles", "semen", "horny", "masturbate", "erection",
    // pornography
    "porn", "porno", "pornhub", "xxx", "hentai", "milf", "nudes", "camgirl",
    // slurs
    "nigger", "nigga", "niggas", "faggot", "fag", "fags", "dyke", "retard",
    "retarded", "spic", "chink", "kike", "wetback", "tranny",
    // hate and sexual violence
    "rape", "raped", "rapist", "nazi", "hitler", "molest", "pedo", "pedophile",
    // chat abbreviations
    "wtf", "stfu", "gtfo", "lmfao",
};

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

const std::vector<std::string>& ProfanityFilter::BannedWords() {
  static const std::vector<std::string> words(std::begin(kBannedWords), std::end(kBannedWords));
  return words;
}

// "ass" gives "[a@4][s$5][s$5]", which also finds "4s5". Words must be lower-case, since an
// upper-case letter matches no case and gets no look-alikes.
std::string ProfanityFilter::BuildLeetPattern(std::string_view word) {
  std::string out;
  for (char c : word) {
    switch (c) {
      case 'a': out += "[a@4]"; break;
      case 'e': out += "[e3]"; break;
      case 'i': out += "[i1!|]"; break;
      case 'l': out += "[l1|]"; break;
      case 'o': out += "[o0]"; break;
      case 's': out += "[s$5]"; break;
      case 't': out += "[t7]"; break;
      default:
        // The backslash makes punctuation literal; letters and digits go without one, as it would
        // give some of them a special meaning.
        if (!std::isalnum(static_cast<unsigned char>(c))) out += '\\';
        out += c;
    }
  }
  return out;
}

const std::regex& ProfanityFilter::GetRegex() {
  static const std::regex re = [] {
    // The \b on both sides limits hits to whole words: "ass" is found in "big ass" but not in
    // "class".
    std::string pattern = "\\b(";
    bool first = true;
    for (const auto& w : BannedWords()) {
      if (!first) pattern += '|';
      first = false;
      pattern += BuildLeetPattern(w);
    }
    pattern += ")\\b";
    return std::regex(pattern, std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
  }();
  return re;
}

bool ProfanityFilter::ContainsProfanity(std::string_view text) {
  if (text.empty()) return false;
  return std::regex_search(text.begin(), text.end(), GetRegex());
}

std::string NicknameRules::Normalize(std::string_view name) {
  while (!name.empty() && IsSpace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
  while (!name.empty() && IsSpace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
  // Only the ends are trimmed: " Al ex " becomes "Al ex".
  return std::string(name);
}

// Counts UTF-16 units from UTF-8 bytes: "a" and "é" count 1 each and a four-byte emoji 2, so the
// three together give 4.
int NicknameRules::CharacterCount(std::string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    n += (c >= 0xF0) ? 2 : 1;          // outside the basic plane: a surrogate pair
  }
  return n;
}

// The trimmed copy is judged but not returned, so a caller that keeps the name must call Normalize
// itself.
NicknameVerdict NicknameRules::Check(std::string_view raw) {
  const std::string name = Normalize(raw);
  const int len = CharacterCount(name);
  if (len < MinLength || len > MaxLength) return NicknameVerdict::Length;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // The 0x80 bound keeps the set ASCII even in a locale where isalnum accepts higher bytes, so
    // "é" fails here although the length test counted it as one character.
    if (!(std::isalnum(u) && u < 0x80) && c != ' ') return NicknameVerdict::InvalidCharacters;
  }
  // Only ASCII letters, digits and spaces get this far, so of the look-alikes just the digits
  // matter here; "@" and "$" count only for direct calls to ContainsProfanity.
  if (ProfanityFilter::ContainsProfanity(name)) return NicknameVerdict::Profanity;
  return NicknameVerdict::Ok;
}

}  // namespace orv::online
