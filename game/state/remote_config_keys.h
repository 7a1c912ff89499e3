#pragma once
// Every remote-configuration key: its type, the in-app default registered for it (when it has
// one), how it is read (only a value the server sent, or the current value with the default), and
// the accepted range. Numeric checks run on the value as it will be stored (a float key is
// narrowed first), so a value that only fits the wider type is refused. Every numeric key has a
// ceiling as well as a floor (for a comma list, each entry): a value outside is refused with a
// warning and the default stays.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wire/rules/remote_config_limit.h"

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
  std::optional<double> max{};  // an upper bound beyond the stored type's own
  // Why the range is what it is, in a few words (for lists, each entry's range).
  std::string_view why = {};
};

class RemoteConfigKeys {
 public:
  // The largest answer of GET /config the game reads (wire/rules/remote_config_limit.h).
  static constexpr std::size_t kMaxAnswerBytes = kMaxRemoteConfigAnswerBytes;
  // The longest comma list any key accepts.
  static constexpr std::size_t kMaxListEntries = 64;
  // The game's own keys, then those the owners registered.
  static std::span<const RemoteKeyDef> All();
  static const RemoteKeyDef* Find(std::string_view key);
  // A key an owner registers from its folder at start, beside its saved keys so that every program
  // that reads remote values knows it (an event mode's unlock threshold). Its texts must live as
  // long as the program (literals). False, and nothing changes, for a key that exists already.
  static bool Register(const RemoteKeyDef& def) {
    if (def.key.empty()) return false;
    for (const RemoteKeyDef& d : Registered())
      if (d.key == def.key) return false;
    Registered().push_back(def);
    return true;
  }
  // Suffix of the key under which each event mode's planets to clear before it opens are sent:
  // "<mode name>_event_planets_to_unlock".
  static constexpr std::string_view kEventUnlockSuffix = "_event_planets_to_unlock";
  // Its range: the whole main campaign is far fewer planets.
  static constexpr double kEventUnlockMax = 100000;

 private:
  static std::vector<RemoteKeyDef>& Registered() {
    static std::vector<RemoteKeyDef> registered;
    return registered;
  }
};

struct RemoteKeyRegistration {
  explicit RemoteKeyRegistration(const RemoteKeyDef& def) { RemoteConfigKeys::Register(def); }
};

}  // namespace orv
