#include "game/state/remote_gameplay_overrides.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "engine/platform/log.h"
#include "game/state/balance.h"
#include "game/state/player_data.h"

namespace orv {
namespace {

constexpr const char* kOwner = "RemoteConfig";

RemoteGameplayValues g_values;
bool g_latched = false;

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// A whole text in the invariant form: optional sign, digits, point and exponent.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<double> AsDouble(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return ParseNumber<double>(v.get<std::string>());
  return std::nullopt;
}

std::optional<std::int64_t> AsInt64(const Json& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::numeric_limits<std::int64_t>::max();
    return v.get<std::int64_t>();
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!(std::floor(d) == d) || !(std::fabs(d) < 9.2e18)) return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  if (v.is_string()) return ParseNumber<std::int64_t>(v.get<std::string>());
  return std::nullopt;
}

std::string ValueText(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

void OutOfRange(const char* key, const Json& v) {
  log::Warn(kOwner, std::string(key) + "=" + ValueText(v) + " out of range — ignoring the override.");
}

const Json* Find(const Json& values, const char* key) {
  const auto it = values.find(key);
  return it == values.end() || it->is_null() ? nullptr : &*it;
}

// Accepted when at least `min` (above it when `exclusive`) and finite.
std::optional<double> ReadDouble(const Json& values, const char* key, double min, bool exclusive) {
  const Json* v = Find(values, key);
  if (!v) return std::nullopt;
  const auto d = AsDouble(*v);
  if (!d || !std::isfinite(*d) || *d < min || (exclusive && *d == min)) {
    OutOfRange(key, *v);
    return std::nullopt;
  }
  return d;
}

// Accepted from `min` up to the largest signed 32-bit value.
std::optional<std::int32_t> ReadInt(const Json& values, const char* key, std::int64_t min) {
  const Json* v = Find(values, key);
  if (!v) return std::nullopt;
  const auto n = AsInt64(*v);
  if (!n || *n < min || *n > std::numeric_limits<std::int32_t>::max()) {
    OutOfRange(key, *v);
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*n);
}

std::vector<double> ReadTierList(const Json& values, const char* key) {
  const Json* v = Find(values, key);
  if (!v) return {};
  return RemoteGameplayOverrides::ParseTierList(key, *v).value_or(std::vector<double>{});
}

}  // namespace

std::optional<std::vector<double>> RemoteGameplayOverrides::ParseTierList(const char* key, const Json& value) {
  auto invalid = [key](std::size_t index, std::string_view piece) {
    log::Warn(kOwner, std::string(key) + " entry " + std::to_string(index) + " ('" + std::string(piece) +
                          "') is invalid — ignoring the whole override, keeping the asset values.");
    return std::nullopt;
  };
  std::vector<double> out;
  auto accept = [](std::optional<double> d) { return d && std::isfinite(*d) && *d > 0; };
  if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      const auto d = value[i].is_number() ? std::optional<double>(value[i].get<double>()) : std::nullopt;
      if (!accept(d)) return invalid(i, ValueText(value[i]));
      out.push_back(*d);
    }
    return out;
  }
  if (!value.is_string()) return invalid(0, ValueText(value));
  const std::string text = value.get<std::string>();
  if (Trim(text).empty()) return out;
  std::size_t start = 0, index = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view piece =
        Trim(std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    const auto d = ParseNumber<double>(piece);
    if (!accept(d)) return invalid(index, piece);
    out.push_back(*d);
    if (comma == std::string::npos) break;
    start = comma + 1;
    ++index;
  }
  return out;
}

void RemoteGameplayOverrides::Read(const Json& answer) {
  if (g_latched) {
    log::Info(kOwner,
              "Config landed after gameplay boot — this session keeps its live numbers; the fetched config applies "
              "next session.");
    return;
  }
  const auto wrapped = answer.is_object() ? answer.find("values") : answer.end();
  const Json& values = wrapped != answer.end() && wrapped->is_object() ? *wrapped : answer;
  if (!values.is_object()) return;
  RemoteGameplayValues v;
  v.TierBaseCost = ReadTierList(values, "tier_base_cost");
  v.TierBaseDamage = ReadTierList(values, "tier_base_damage");
  v.LevelCostGrowth = ReadDouble(values, "level_cost_growth", kMinLevelCostGrowth, false);
  v.GemsPerAttackMilestone = ReadInt(values, "gems_per_attack_milestone", 0);
  v.GemsPerPlanetComplete = ReadInt(values, "gems_per_planet_complete", 0);
  v.RunStartRampGalaxy = ReadInt(values, "run_start_ramp_galaxy", 1);
  v.RunStartRampBlocks = ReadInt(values, "run_start_ramp_blocks", 0);
  g_values = std::move(v);
}

void RemoteGameplayOverrides::ApplyGameplayOverrides() {
  g_latched = true;
  Balance::ApplyRemoteOverrides(g_values.TierBaseCost, g_values.TierBaseDamage, g_values.LevelCostGrowth.value_or(0));
  Balance::ApplyRunStartRampOverrides(g_values.RunStartRampGalaxy, g_values.RunStartRampBlocks);
  if (g_values.GemsPerAttackMilestone) PlayerData::GemsPerAttackMilestone = *g_values.GemsPerAttackMilestone;
  if (g_values.GemsPerPlanetComplete) PlayerData::GemsPerPlanetComplete = *g_values.GemsPerPlanetComplete;
}

const RemoteGameplayValues& RemoteGameplayOverrides::Values() { return g_values; }

void RemoteGameplayOverrides::Reset() {
  g_values = {};
  g_latched = false;
}

}  // namespace orv
