#pragma once
// A mode's configuration read as outside input: text (a content file or the server's overrides)
// over the values in force, refused whole when it is too long, is not a JSON object or has a
// member of the wrong type, with a reason that names that member ("Stops[2].TotalHp"); a file
// that is absent or refused leaves the built-in values, and a refused one is logged. Also the
// lists every mode's configuration carries in the same shape (reward bands, reward icons).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/json_record.h"
#include "wire/events/rank_bands.h"

namespace orv::events {

// Far beyond any authored configuration (the largest is some tens of kB).
inline constexpr std::size_t kMaxConfigTextBytes = 1 << 20;

namespace config_detail {
// Why `j` (already parsed, an object) does not read: `fails` reads a value made of one path of
// j's members alone; the answer names the deepest member that fails on its own (empty: none
// fails alone).
std::string WrongMember(const Json& j, const std::function<bool(const Json&)>& fails);
// The text's JSON object, or why there is none.
std::optional<Json> ParseConfigObject(std::string_view text, std::string& why);
}  // namespace config_detail

// `text` over `base` (members absent from the text keep base's values); none when refused, with
// the reason in `why` when given.
template <typename Data>
std::optional<Data> ReadConfigOver(std::string_view text, Data base, std::string* why = nullptr) {
  std::string reason;
  const auto j = config_detail::ParseConfigObject(text, reason);
  const auto read = [&base](const Json& v, Data& out) {
    try {
      out = base;
      from_json(v, out);
      return true;
    } catch (const nlohmann::json::exception&) {
      return false;
    }
  };
  Data out;
  if (j && read(*j, out)) return out;
  if (j) {
    const std::string member = config_detail::WrongMember(*j, [&](const Json& v) {
      Data probe;
      return !read(v, probe);
    });
    reason = member.empty() ? "its members do not read together" : "the member " + member + " has the wrong type";
  }
  if (why) *why = reason;
  return std::nullopt;
}

// Text to a configuration over its built-in values: `Config{}` with the text applied by its
// `bool ApplyOverrides(text, why)`; none when refused.
template <typename Config>
std::optional<Config> ReadConfigText(std::string_view text, std::string* why = nullptr) {
  Config c;
  if (!c.ApplyOverrides(text, why)) return std::nullopt;
  return c;
}

// The file at `path` by `read` (text to a configuration, or none with the reason); the built-in
// configuration (`Config{}` or `fallback`) when the file is absent, too long or refused. `what`
// names the configuration in the log line ("The Dyson event configuration"); an absent file is
// logged only when `log_absent`.
template <typename Config>
Config LoadConfigFile(
    const std::string& path, std::string_view owner, std::string_view what,
    const std::function<std::optional<Config>(std::string_view text, std::string* why)>& read,
    const std::function<Config()>& fallback = [] { return Config{}; }, bool log_absent = false);

namespace config_detail {
// The file's text, or none with the reason ("absent" for a file that is not there).
std::optional<std::string> ReadConfigFile(const std::string& path, std::string& why, bool& absent);
void LogRefused(std::string_view owner, std::string_view what, const std::string& path, const std::string& why,
                bool absent);
}  // namespace config_detail

template <typename Config>
Config LoadConfigFile(const std::string& path, std::string_view owner, std::string_view what,
                      const std::function<std::optional<Config>(std::string_view, std::string*)>& read,
                      const std::function<Config()>& fallback, bool log_absent) {
  std::string why;
  bool absent = false;
  if (const auto text = config_detail::ReadConfigFile(path, why, absent)) {
    if (auto c = read(*text, &why)) return std::move(*c);
  }
  if (!absent || log_absent) config_detail::LogRefused(owner, what, path, why, absent);
  return fallback();
}

// A configuration's reward bands (records of Id, Rank, ToPercent and Rewards of Type and Amount)
// in the framework's form.
template <typename Band>
std::vector<RankBand> ToRankBands(const std::vector<Band>& bands) {
  std::vector<RankBand> out;
  out.reserve(bands.size());
  for (const Band& b : bands) {
    RankBand band{b.Id, b.Rank, b.ToPercent, {}};
    for (const auto& r : b.Rewards) band.rewards.push_back({r.Type, r.Amount});
    out.push_back(std::move(band));
  }
  return out;
}

// The icon of the first entry (records of Type and Icon) of exactly that type; empty: none.
template <typename Icon>
std::string IconOfType(const std::vector<Icon>& icons, std::string_view type) {
  for (const Icon& i : icons)
    if (i.Type == type) return i.Icon;
  return {};
}

}  // namespace orv::events
