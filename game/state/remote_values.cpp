/*
 * Turns the JSON object of remote overrides into typed settings and refuses those that do not fit.
 * The constructor keeps the values object, Server looks a key up in it, and Current puts the
 * registered default beneath that lookup. The Get methods convert what Current finds, while the
 * Read methods ask Server alone, and the numeric ones also hold the result against the key's
 * range. Both list reads end in ParseList, which accepts a list whole or not at all.
 */
#include "game/state/remote_values.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/platform/format.h"
#include "engine/platform/invariant_parse.h"
#include "engine/platform/log.h"
#include "game/state/remote_config_keys.h"

namespace orv {
namespace {

constexpr const char* kOwner = "RemoteConfig";

using fmt::TrimBlanks;

template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  if constexpr (std::is_same_v<T, double>) return fmt::ParseInvariantDouble(text);
  else return fmt::ParseInvariantInt64(text);
}

std::optional<double> AsDouble(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return ParseNumber<double>(v.get<std::string>());
  return std::nullopt;
}

// Takes a whole number in whichever JSON form it arrives: 5, 5.0 and "5" all give 5, while 5.5 is
// refused, not rounded.
std::optional<std::int64_t> AsInt64(const Json& v) {
  // Must come before the signed test: is_number_integer is also true for unsigned values, and one
  // above the int64 maximum would wrap to a negative number there.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // The comparisons are negated so that NaN, for which both are false, is refused too. The bound
    // lies just under 2^63 (about 9.223e18), so the cast below cannot overflow.
    if (!(std::floor(d) == d) || !(std::fabs(d) < 9.2e18)) return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  if (v.is_string()) return ParseNumber<std::int64_t>(v.get<std::string>());
  return std::nullopt;
}

std::optional<bool> AsBool(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  // Of the numbers, just the integers 0 and 1 count as flags; 2 or 1.0 gives nullopt, which
  // ReadBool logs and GetBool answers with its fallback.
  if (v.is_number_integer() && (v.get<std::int64_t>() == 0 || v.get<std::int64_t>() == 1)) return v.get<std::int64_t>() == 1;
  if (v.is_string()) {
    std::string s(TrimBlanks(v.get<std::string>()));
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true" || s == "1") return true;
    if (s == "false" || s == "0") return false;
  }
  return std::nullopt;
}

// The replace handler keeps invalid UTF-8 from making dump throw. GetString also uses this to turn
// a number or flag into text.
std::string Shown(const Json& v) {
  std::string s = v.is_string() ? v.get<std::string>() : v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return s.size() > 100 ? s.substr(0, 100) : s;
}

// " Range 1 to 10: why", for a key with a ceiling.
std::string RangeNote(std::string_view key) {
  const RemoteKeyDef* def = RemoteConfigKeys::Find(key);
  if (!def || !def->max) return {};
  std::string note = " Range " + fmt::ToInvariant(def->min) + (def->min_exclusive ? " (excluded)" : "") + " to " +
                     fmt::ToInvariant(*def->max);
  if (!def->why.empty()) note += ": " + std::string(def->why);
  return note;
}

void OutOfRange(std::string_view key, const std::string& shown) {
  log::Warn(kOwner, std::string(key) + "=" + shown + " out of range — ignoring the override." + RangeNote(key));
}

// Within the key's range (a list key's range is each entry's); `floor` where the key has none.
bool InKeyRange(std::string_view key, double v, double floor, bool floor_exclusive) {
  const RemoteKeyDef* def = RemoteConfigKeys::Find(key);
  const double min = def ? def->min : floor;
  const bool exclusive = def ? def->min_exclusive : floor_exclusive;
  // The finite test is needed because NaN compares false with both bounds and would otherwise pass
  // them.
  if (!std::isfinite(v) || v < min || (exclusive && v == min)) return false;
  return !(def && def->max && v > *def->max);
}

// The pieces are views into text, so text must outlive them. A piece is pushed before the end
// test, so text without a comma gives one piece and "1, 2," gives "1", "2" and an empty last one.
std::vector<std::string_view> Pieces(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    out.push_back(TrimBlanks(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

// The price text "10,0,30" fails at entry 1 (counted from 0), because ParsePriceList's accept
// refuses 0, and the 10 already collected is dropped with it. Blank text is absent without a
// warning, and the entry cap is tested before any number is parsed.
template <typename V, typename Accept>
std::optional<std::vector<V>> ParseList(std::string_view key, const std::string& text, const char* keeping,
                                        Accept accept) {
  if (TrimBlanks(text).empty()) return std::nullopt;
  const auto pieces = Pieces(text);
  if (pieces.size() > RemoteConfigKeys::kMaxListEntries) {
    log::Warn(kOwner, std::string(key) + " has " + std::to_string(pieces.size()) + " entries, more than " +
                          std::to_string(RemoteConfigKeys::kMaxListEntries) + " — ignoring the whole override, " +
                          keeping);
    return std::nullopt;
  }
  std::vector<V> out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto v = ParseNumber<V>(pieces[i]);
    if (!v || !accept(*v)) {
      log::Warn(kOwner, std::string(key) + " entry " + std::to_string(i) + " ('" + std::string(pieces[i]) +
                            "') is invalid — ignoring the whole override, " + keeping + RangeNote(key));
      return std::nullopt;
    }
    out.push_back(*v);
  }
  return out;
}

}  // namespace

RemoteValues::RemoteValues(const Json& answer) {
  const auto wrapped = answer.is_object() ? answer.find("values") : answer.end();
  // An object without a "values" object inside is itself taken as the values. Anything that is not
  // an object leaves ready_ false, whereas an empty object makes the instance ready with no
  // overrides.
  const Json& values = wrapped != answer.end() && wrapped->is_object() ? *wrapped : answer;
  if (!values.is_object()) return;
  values_ = values;
  ready_ = true;
}

// The pointer leads into values_, so it must not outlive this object. A JSON null counts as not
// sent, which lets the default apply in Current.
const Json* RemoteValues::Server(std::string_view key) const {
  if (!ready_) return nullptr;
  const auto it = values_.find(std::string(key));
  return it == values_.end() || it->is_null() ? nullptr : &*it;
}

bool RemoteValues::HasRemoteValue(std::string_view key) const { return Server(key) != nullptr; }

// Returns a copy, since a default has to be built from its registered text. A server value wins
// even if its type is wrong: the Get methods then give the caller's fallback, not the registered
// default.
std::optional<Json> RemoteValues::Current(std::string_view key) const {
  if (!ready_) return std::nullopt;
  if (const Json* v = Server(key)) return *v;
  const RemoteKeyDef* def = RemoteConfigKeys::Find(key);
  if (!def || !def->default_value) return std::nullopt;
  const std::string text(*def->default_value);
  switch (def->type) {
    case RemoteKeyType::Text:
    case RemoteKeyType::DoubleList:
    case RemoteKeyType::PriceList: return Json(text);
    case RemoteKeyType::Flag: return Json(text == "true");
    // Default text of the remaining types becomes a JSON float, so a whole default such as "5"
    // reaches GetLong as 5.0 and passes through AsInt64's float branch.
    default: return Json(ParseNumber<double>(text).value_or(0));
  }
}

std::string RemoteValues::GetString(std::string_view key, const std::string& fallback) const {
  const auto v = Current(key);
  if (!v) return fallback;
  if (v->is_string()) return v->get<std::string>().empty() ? fallback : v->get<std::string>();
  if (v->is_number() || v->is_boolean()) return Shown(*v);
  return fallback;
}

std::int64_t RemoteValues::GetLong(std::string_view key, std::int64_t fallback) const {
  const auto v = Current(key);
  const auto n = v ? AsInt64(*v) : std::nullopt;
  return n && *n != 0 ? *n : fallback;
}

double RemoteValues::GetDouble(std::string_view key, double fallback) const {
  const auto v = Current(key);
  const auto d = v ? AsDouble(*v) : std::nullopt;
  return d && *d != 0 ? *d : fallback;
}

// A readable true is the only value that overrides the fallback. With fallback true the result is
// therefore true even when the server sent false; ReadBool tells the two apart.
bool RemoteValues::GetBool(std::string_view key, bool fallback) const {
  const auto v = Current(key);
  const auto b = v ? AsBool(*v) : std::nullopt;
  return b && *b ? true : fallback;
}

// A key missing from the table still gets a rule: finite and at least 0, without a ceiling.
bool RemoteValues::Check(std::string_view key, double v, const std::string& shown) const {
  const RemoteKeyDef* def = RemoteConfigKeys::Find(key);
  const double min = def ? def->min : 0;
  const bool exclusive = def && def->min_exclusive;
  if (!std::isfinite(v) || v < min || (exclusive && v == min) || (def && def->max && v > *def->max)) {
    OutOfRange(key, shown);
    return false;
  }
  return true;
}

std::optional<double> RemoteValues::ReadDouble(std::string_view key) const {
  const Json* v = Server(key);
  if (!v) return std::nullopt;
  const auto d = AsDouble(*v);
  // When d is empty the || skips Check, so the branch below logs that case; when Check refuses, it
  // has already logged. Either way one warning appears.
  if (!d || !Check(key, *d, Shown(*v))) {
    if (!d) OutOfRange(key, Shown(*v));
    return std::nullopt;
  }
  return d;
}

std::optional<float> RemoteValues::ReadFloat(std::string_view key) const {
  const Json* v = Server(key);
  if (!v) return std::nullopt;
  const auto d = AsDouble(*v);
  if (!d) {
    OutOfRange(key, Shown(*v));
    return std::nullopt;
  }
  // Checked as stored: a double beyond float's range becomes an infinity and is refused.
  const float f = static_cast<float>(*d);
  if (!Check(key, static_cast<double>(f), Shown(*v))) return std::nullopt;
  return f;
}

std::optional<std::int32_t> RemoteValues::ReadInt(std::string_view key) const {
  const Json* v = Server(key);
  if (!v) return std::nullopt;
  const auto n = AsInt64(*v);
  const RemoteKeyDef* def = RemoteConfigKeys::Find(key);
  const double min = def ? def->min : 0;
  // 3000000000 fits int64 but exceeds 2147483647, so it is refused here rather than changed by the
  // narrowing cast at the end.
  if (!n || static_cast<double>(*n) < min || *n > std::numeric_limits<std::int32_t>::max() ||
      (def && def->max && static_cast<double>(*n) > *def->max)) {
    OutOfRange(key, Shown(*v));
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*n);
}

std::optional<bool> RemoteValues::ReadBool(std::string_view key) const {
  const Json* v = Server(key);
  if (!v) return std::nullopt;
  const auto b = AsBool(*v);
  if (!b) log::Warn(kOwner, std::string(key) + "=" + Shown(*v) + " is not a flag — ignoring the override.");
  return b;
}

std::optional<std::string> RemoteValues::ReadString(std::string_view key) const {
  const Json* v = Server(key);
  if (!v) return std::nullopt;
  if (!v->is_string()) {
    log::Warn(kOwner, std::string(key) + "=" + Shown(*v) + " is not a text — ignoring the override.");
    return std::nullopt;
  }
  return v->get<std::string>();
}

std::optional<std::vector<double>> RemoteValues::ParseTierList(std::string_view key, const std::string& text) {
  return ParseList<double>(key, text, "keeping the asset values.", [key](double d) {
    return std::isfinite(d) && d > 0 && InKeyRange(key, d, 0, true);
  });
}

std::optional<std::vector<std::int64_t>> RemoteValues::ParsePriceList(std::string_view key, const std::string& text) {
  return ParseList<std::int64_t>(key, text, "keeping the build's prices.", [key](std::int64_t p) {
    return p >= 1 && InKeyRange(key, static_cast<double>(p), 1, false);
  });
}

std::optional<std::vector<double>> RemoteValues::TierList(std::string_view key) const {
  const Json* v = Server(key);
  // A JSON array of numbers is taken as the list it plainly is.
  if (v && v->is_array()) {
    std::string text;
    // Joined back into comma text so that an array passes the same checks as text: [1.5, 2]
    // becomes "1.5,2".
    for (std::size_t i = 0; i < v->size(); ++i) text += (i ? "," : "") + Shown((*v)[i]);
    return ParseTierList(key, text);
  }
  return ParseTierList(key, GetString(key));
}

std::optional<std::vector<std::int64_t>> RemoteValues::PriceList(std::string_view key) const {
  // GetString turns a lone number into text, so 250 reads as the one-entry list [250].
  return ParsePriceList(key, GetString(key));
}

}  // namespace orv
