#pragma once
// The cloud-save snapshot shared by the client and the server: the registry of saved keys, the
// binary snapshot, its Base64-of-gzip payload, the bounded decoder and the snapshot hash.
//
// Binary snapshot (little-endian): "OVCS", format byte 1, i32 entry count, the entries, the
// nickname. Entry: u8 type (1 integer, 0 text), key as String7, then an i32 (integer) or a
// String7 (text). String7 is a base-128 varint byte count followed by the UTF-8 bytes.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/codec.h"
#include "engine/platform/json_record.h"
#include "wire/save/saved_keys.h"

namespace orv {

struct LocalSaveEntry {
  std::string Key;
  bool IsInt = false;
  std::int32_t IntValue = 0;
  std::string StringValue;

  static LocalSaveEntry String(std::string key, std::string value);
  static LocalSaveEntry Int(std::string key, std::int32_t value);

  friend bool operator==(const LocalSaveEntry&, const LocalSaveEntry&) = default;
};

struct LocalSaveSnapshot {
  std::vector<LocalSaveEntry> Entries;
  std::string Nickname;

  friend bool operator==(const LocalSaveSnapshot&, const LocalSaveSnapshot&) = default;
};

// Every payload that cannot be accepted is reported with this error; what() is the message shown
// to logs ("Not a cloud save payload.", "Bad entry count.", ...).
class InvalidDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Saved keys by their owners. A key registered twice, a cloud slot taken twice, a key in the
// galaxy records' range or an integer whose range is empty or misses its fallback is refused and
// logged; what was registered before stays.
class SavedKeyTable {
 public:
  bool Add(SavedKey key);
  // The registered key, or null.
  const SavedKey* Find(std::string_view key) const;
  // Keys that travel in the cloud save, texts and integers each by slot.
  const std::vector<std::string>& TextKeys() const { return text_; }
  const std::vector<std::string>& IntKeys() const { return int_; }
  const std::vector<std::string>& KnownKeys() const { return known_; }
  // Every registered key, also those kept on this device only.
  const std::vector<SavedKey>& All() const { return keys_; }

 private:
  std::vector<SavedKey> keys_;
  std::vector<std::string> text_, int_, known_;
};

// The keys that together make up the player's progress, in registry order. game/state registers
// its own keys; every other owner registers its keys from its folder at start, so the registry is
// complete before main runs.
struct SaveKeyRegistry {
  // The game's table: game/state's keys and every registration so far.
  static SavedKeyTable& Table();
  // Adds to the game's table; false (logged) when refused.
  static bool Register(SavedKey key);
  // The registered key, or null.
  static const SavedKey* Find(std::string_view key) { return Table().Find(key); }

  static constexpr std::string_view kGalaxyRecordPrefix = SavedKeys::kBestSectorOfGalaxyPrefix;
  // Galaxy record numbers above this are not progress keys (SavedBounds: no save reaches it); the
  // bound keeps the per-galaxy loops of capture, apply and wipe short.
  static constexpr std::int32_t kMaxGalaxyNumber = SavedBounds::kMaxGalaxy;

  // The accessor of an integer progress key, whose range is what play can reach; nullopt for
  // other keys (also for integers kept on this device only).
  static std::optional<StoredInt> IntKeyOf(std::string_view key);
  // The value held within the key's range: how a cloud save's integers are applied.
  static std::int32_t Bounded(std::string_view key, std::int32_t value);
  // Empty when every integer entry of the snapshot could come from play; otherwise why not.
  // Galaxy and sector numbers below their minimum read as the minimum and are accepted.
  static std::string ImplausibleValue(const LocalSaveSnapshot& snapshot);

  static const std::vector<std::string>& StringKeys() { return Table().TextKeys(); }
  static const std::vector<std::string>& IntKeys() { return Table().IntKeys(); }
  // String keys, then integer keys.
  static const std::vector<std::string>& KnownKeys() { return Table().KnownKeys(); }
  static const std::vector<std::string>& KnownKeyPrefixes();

  // "orvantis.sector.best.g<n>" for n = 2 .. max(2, highest + 1), the highest capped at
  // kMaxGalaxyNumber - 1.
  static std::vector<std::string> GalaxyRecordKeys(std::int32_t highest);
  static std::string GalaxyRecordKey(std::int32_t galaxy);
  // A registry key, or a galaxy record key whose suffix is a canonical decimal number from 2 to
  // kMaxGalaxyNumber (the only form the game writes).
  static bool IsProgressKey(std::string_view key);
  // The galaxy number of a galaxy record key in canonical form; 0 when the key is not one.
  static std::int32_t GalaxyOfRecordKey(std::string_view key);
  // 1, raised by the integer entries "orvantis.galaxy.highest" and "orvantis.galaxy" and by the
  // galaxy numbers of galaxy record keys; capped at kMaxGalaxyNumber.
  static std::int32_t HighestGalaxyIn(const LocalSaveSnapshot& snapshot);
  // The most entries a capture can hold: the registry keys and the galaxy records 2 .. cap.
  static std::size_t MaxCaptureEntries();
};

// Registers an owner's keys at start, from a file of its folder linked whole into the program:
//   const SavedKeyRegistration kQuestKeys{{SavedKey{.key = QuestSavedKeys::kRecord, .slot = 5}}};
// (each entry spelled SavedKey{...}: a lone braced entry of two members could be read as a text)
struct SavedKeyRegistration {
  SavedKeyRegistration(std::initializer_list<SavedKey> keys) {
    for (const SavedKey& k : keys) SaveKeyRegistry::Register(k);
  }
};

struct SavePayload {
  static constexpr std::uint8_t kFormat = 1;
  // Above the largest snapshot the game can capture (MaxCaptureEntries: every registry key and a
  // record for each galaxy up to the cap), so any save the game makes can be restored.
  static constexpr std::uint32_t kMaxEntries = 10240;
  // Inflated snapshots larger than this are refused before they are parsed. A registry snapshot
  // holds at most a few dozen records of some kilobytes each, far below the cap.
  static constexpr std::size_t kMaxInflatedBytes = 8u * 1024u * 1024u;
  // Base64 text longer than this cannot inflate within the cap (gzip stores incompressible data
  // with a few bytes per 64 KiB block), so it is refused before decoding.
  static constexpr std::size_t kMaxPayloadChars = 12u * 1024u * 1024u;

  // The binary snapshot. The writer does not enforce kMaxEntries.
  static Bytes Serialize(const LocalSaveSnapshot& snapshot);
  // Parses a binary snapshot; throws InvalidDataError. Invalid UTF-8 in texts reads as U+FFFD.
  static LocalSaveSnapshot Deserialize(std::span<const std::uint8_t> bytes);

  // Base64 (standard, padded) of one gzip stream of the binary snapshot. Throws InvalidDataError
  // when the snapshot breaks the decoder's own limits (entries, inflated size) or compression
  // fails, so a save that could never be restored is not sent.
  static std::string Encode(const LocalSaveSnapshot& snapshot);
  // The inverse of Encode with every bound applied; throws InvalidDataError.
  static LocalSaveSnapshot Decode(std::string_view payload);

  // 64-bit FNV-1a over the UTF-16 code units of every key, value and the nickname, each text
  // followed by the unit separator 31; integer values are hashed as "i" + decimal. 16 lower-case
  // hexadecimal digits.
  static std::string Hash(const LocalSaveSnapshot& snapshot);
};

// What a cloud save holds, in short: the client sends it with every upload and the server
// keeps it beside the payload for the start-up and conflict decisions.
struct CloudSaveSummary {
  std::int32_t galaxy = 0;
  std::int32_t planet = 0;
  std::int32_t highestGalaxy = 0;
  std::int32_t planetsCleared = 0;
  std::int32_t lifetimePlanets = 0;
  std::int32_t prestiges = 0;
  std::int64_t playtimeSec = 0;
  std::int64_t gems = 0;
  bool hasPurchases = false;
  std::string nickname;
  friend bool operator==(const CloudSaveSummary&, const CloudSaveSummary&) = default;
};
ORV_RECORD(CloudSaveSummary, galaxy, planet, highestGalaxy, planetsCleared, lifetimePlanets, prestiges, playtimeSec,
           gems, hasPurchases, nickname)

}  // namespace orv
