#pragma once
// Every remote-configuration key: its type, the in-app default registered for it (when it has
// one), how it is read (only a value the server sent, or the current value with the default), and
// the accepted range. Numeric checks run on the value as it will be stored (a float key is
// narrowed first), so a value that only fits the wider type is refused.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orv {

enum class RemoteKeyType { Flag, Int, Int64, Double, Float, Text, DoubleList, PriceList };
enum class RemoteRead { Server, Direct, Never };

struct RemoteKeyDef {
  std::string_view key;
  RemoteKeyType type;
  RemoteRead read;
  // The registered default as text ("" for an empty text); nullopt when the key is not registered.
  std::optional<std::string_view> default_value;
  double min = 0;
  bool min_exclusive = false;
  std::optional<double> max;  // an upper bound beyond the stored type's own
};

class RemoteConfigKeys {
 public:
  // The longest comma list any key accepts.
  static constexpr std::size_t kMaxListEntries = 64;
  static std::span<const RemoteKeyDef> All();
  static const RemoteKeyDef* Find(std::string_view key);
};

}  // namespace orv
