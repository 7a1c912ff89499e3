#include "wire/rules/nickname_rules.h"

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

// Banned words no ordinary name holds, even inside a longer word: these are also caught fused to
// other text ("Fucku") and with any letter doubled ("fuuck"). Words that names hold ("cunt" in
// Scunthorpe, "anal" in Analise, "porn" in Pornchai, "wank" in Wankhede, "rape" doubled in Rappe,
// "anus" in Annus) stay in the list above only. Content: lower-case ASCII letters only.
const char* const kFusedWords[] = {
    "fuck", "nigger", "nigga", "faggot", "cocksucker", "pussy", "bitch", "whore", "dildo", "blowjob", "handjob",
    "rimjob", "cumshot", "jizz", "hentai", "pedophile", "masturbate", "asshole", "dickhead", "shithead",
    "douchebag", "bullshit",
};

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

const std::vector<std::string>& ProfanityFilter::BannedWords() {
  static const std::vector<std::string> words(std::begin(kBannedWords), std::end(kBannedWords));
  return words;
}

const std::vector<std::string>& ProfanityFilter::FusedWords() {
  static const std::vector<std::string> words(std::begin(kFusedWords), std::end(kFusedWords));
  return words;
}

namespace {

// One letter of a banned word as the characters that stand for it: look-alike digits and
// symbols, and the phonetic spellings "ph" for f and "v" for u.
std::string LetterClass(char c) {
  switch (c) {
    case 'a': return "[a@4]";
    case 'e': return "[e3]";
    case 'f': return "(?:f|ph)";
    case 'i': return "[i1!|]";
    case 'l': return "[l1|]";
    case 'o': return "[o0]";
    case 's': return "[s$5]";
    case 't': return "[t7]";
    case 'u': return "[uv]";
    default: {
      std::string out;
      if (!std::isalnum(static_cast<unsigned char>(c))) out += '\\';
      return out + c;
    }
  }
}

// Separators between the letters of a spelled-out word ("F u c k"); the look-alike symbols are
// letters, not separators.
bool IsSeparator(unsigned char c) { return IsSpace(c) || c == '.' || c == '_' || c == '-' || c == '*' || c == ','; }

// Pieces of one or two characters between separators, joined as a word spelled out: every run
// of two or more consecutive ones ("F u c k 42" gives "Fu", "Fuc", ..., "Fuck", "uck42", ...). A
// piece of three or more characters is a word of its own, which the text is searched for already.
std::vector<std::string> SpelledOut(std::string_view text) {
  constexpr std::size_t kShortPiece = 2;
  std::vector<std::string> out;
  std::vector<std::string_view> run;
  const auto end_run = [&] {
    for (std::size_t first = 0; first + 1 < run.size(); ++first) {
      std::string joined(run[first]);
      for (std::size_t last = first + 1; last < run.size(); ++last) out.push_back(joined.append(run[last]));
    }
    run.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsSeparator(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && !IsSeparator(static_cast<unsigned char>(text[j]))) ++j;
    if (j - i <= kShortPiece) run.push_back(text.substr(i, j - i));
    else end_run();
    i = j;
  }
  end_run();
  return out;
}

// The pieces between separators.
std::vector<std::string_view> Pieces(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsSeparator(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && !IsSeparator(static_cast<unsigned char>(text[j]))) ++j;
    out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

std::string ProfanityFilter::BuildLeetPattern(std::string_view word) {
  // Each run of one letter (the "ss" of "ass") matches as written or stretched to three or more
  // ("fuuuck"); a doubled letter alone is no stretch, since names double letters of their own.
  std::string out;
  for (std::size_t i = 0; i < word.size();) {
    std::size_t n = 1;
    while (i + n < word.size() && word[i + n] == word[i]) ++n;
    const std::string c = LetterClass(word[i]);
    std::string exact;
    for (std::size_t k = 0; k < n; ++k) exact += c;
    out += "(?:" + exact + "|" + c + (n >= 3 ? "{" + std::to_string(n) + ",})" : "{3,})");
    i += n;
  }
  return out;
}

std::string ProfanityFilter::BuildFusedPattern(std::string_view word) {
  std::string out;
  for (std::size_t i = 0; i < word.size();) {
    std::size_t n = 1;
    while (i + n < word.size() && word[i + n] == word[i]) ++n;
    out += LetterClass(word[i]) + "{" + std::to_string(n) + ",}";
    i += n;
  }
  return out;
}

const std::regex& ProfanityFilter::FusedRegex() {
  static const std::regex re = [] {
    std::string pattern;
    for (const auto& w : FusedWords()) {
      if (!pattern.empty()) pattern += '|';
      pattern += BuildFusedPattern(w);
    }
    return std::regex(pattern, std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
  }();
  return re;
}

const std::regex& ProfanityFilter::GetRegex() {
  static const std::regex re = [] {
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
  const auto found = [](std::string_view t) {
    return std::regex_search(t.begin(), t.end(), GetRegex()) || std::regex_search(t.begin(), t.end(), FusedRegex());
  };
  if (found(text)) return true;
  // A word spelled out in short pieces counts as the word: some of the pieces joined are one.
  for (const std::string& joined : SpelledOut(text))
    if (found(joined)) return true;
  // A word no name holds split anywhere ("Fuu ck", "F uck"): two or more whole pieces joined are
  // that word and nothing more, so a name running on past it ("Phuc Khanh") is no such form.
  constexpr std::size_t kMostPieces = 10;  // the longest such word's letters, one a piece
  const std::vector<std::string_view> pieces = Pieces(text);
  for (std::size_t first = 0; first + 1 < pieces.size(); ++first) {
    std::string joined(pieces[first]);
    for (std::size_t last = first + 1; last < pieces.size() && last - first < kMostPieces; ++last) {
      joined.append(pieces[last]);
      if (std::regex_match(joined, FusedRegex())) return true;
    }
  }
  return false;
}

std::string NicknameRules::Normalize(std::string_view name) {
  while (!name.empty() && IsSpace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
  while (!name.empty() && IsSpace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
  return std::string(name);
}

int NicknameRules::CharacterCount(std::string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    n += (c >= 0xF0) ? 2 : 1;          // outside the basic plane: a surrogate pair
  }
  return n;
}

NicknameVerdict NicknameRules::Check(std::string_view raw) {
  const std::string name = Normalize(raw);
  const int len = CharacterCount(name);
  if (len < MinLength || len > MaxLength) return NicknameVerdict::Length;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) && u < 0x80) && c != ' ') return NicknameVerdict::InvalidCharacters;
  }
  if (ProfanityFilter::ContainsProfanity(name)) return NicknameVerdict::Profanity;
  return NicknameVerdict::Ok;
}

}  // namespace orv::online
