#pragma once
// The remote configuration as the game reads it: the server's values (GET /config) over the
// registered in-app defaults. Reads come in two kinds, as the key table says: server reads count
// only a value the server sent, and check it against the key's range after narrowing it to the
// type it is stored in (a refused value is logged and reads as absent); direct reads take the
// current value, which is the default when the server sent nothing. Values of the wrong JSON type
// are refused alike.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/json_record.h"

namespace orv {

class RemoteValues {
 public:
  // Not ready: every read is absent or its fallback.
  RemoteValues() = default;
  // From the server's answer ({"values": {...}}) or the values object itself.
  explicit RemoteValues(const Json& answer);

  bool Ready() const { return ready_; }
  bool HasRemoteValue(std::string_view key) const;

  // Current value (the server's, else the registered default); the fallback when not ready,
  // unreadable, or the type's zero.
  std::string GetString(std::string_view key, const std::string& fallback = {}) const;
  std::int64_t GetLong(std::string_view key, std::int64_t fallback = 0) const;
  double GetDouble(std::string_view key, double fallback = 0) const;
  bool GetBool(std::string_view key, bool fallback = false) const;

  // Server-only reads, range-checked by the key table.
  std::optional<double> ReadDouble(std::string_view key) const;
  std::optional<float> ReadFloat(std::string_view key) const;
  std::optional<std::int32_t> ReadInt(std::string_view key) const;
  std::optional<bool> ReadBool(std::string_view key) const;
  std::optional<std::string> ReadString(std::string_view key) const;

  // Direct reads of comma lists; absent for an empty text, and (with a warning) when any entry is
  // refused or there are more than RemoteConfigKeys::kMaxListEntries.
  std::optional<std::vector<double>> TierList(std::string_view key) const;
  std::optional<std::vector<std::int64_t>> PriceList(std::string_view key) const;

  // "1.5, 2,3e2" -> [1.5, 2, 300]: finite numbers above 0 in the invariant form.
  static std::optional<std::vector<double>> ParseTierList(std::string_view key, const std::string& text);
  // Whole prices of at least 1.
  static std::optional<std::vector<std::int64_t>> ParsePriceList(std::string_view key, const std::string& text);

 private:
  const Json* Server(std::string_view key) const;
  std::optional<Json> Current(std::string_view key) const;
  bool Check(std::string_view key, double v, const std::string& shown) const;

  bool ready_ = false;
  Json values_ = Json::object();
};

}  // namespace orv
