/*
 * Keeps one process-wide table of saved keys and converts snapshots of their values to a bounded
 * text payload and back. Owners add keys through Register, which checks each one against those
 * already held, so a lookup sees only what was registered before it. Galaxy records are not in the
 * table; they are recognised by the form of their key, and the integer lookups fall back to that
 * rule. Encode runs Serialize, gzip and Base64; Decode undoes them in reverse and ends in
 * Deserialize, and both report failure by throwing InvalidDataError. Hash works on the snapshot
 * itself, not on the payload.
 */
#include "wire/save/save_payload.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/platform/log.h"
#include "engine/platform/utf.h"
#include "wire/save/saved_keys.h"

namespace orv {

// IsInt and IntValue keep their defaults. Equality compares all four fields, so the unused pair
// has to be the same in every text entry.
LocalSaveEntry LocalSaveEntry::String(std::string key, std::string value) {
  LocalSaveEntry e;
  e.Key = std::move(key);
  e.StringValue = std::move(value);
  return e;
}

// StringValue stays empty, for the same reason that a text entry leaves its integer at 0.
LocalSaveEntry LocalSaveEntry::Int(std::string key, std::int32_t value) {
  LocalSaveEntry e;
  e.Key = std::move(key);
  e.IsInt = true;
  e.IntValue = value;
  return e;
}

// ---------------------------------------------------------------------------------------------
// Registry

bool SavedKeyTable::Add(SavedKey key) {
  // Holds key by reference, so it may only be called before key is moved into the table below.
  const auto refuse = [&key](const std::string& why) {
    log::Error("SavedKeys", "The saved key \"" + key.key + "\" is refused: " + why);
    return false;
  };
  if (key.key.empty()) return refuse("it has no name.");
  if (key.slot < 0) return refuse("its cloud slot " + std::to_string(key.slot) + " is negative.");
  // Tests the prefix alone, so a name such as "orvantis.sector.best.gold" is refused too, although
  // its suffix is no number.
  if (std::string_view(key.key).starts_with(SaveKeyRegistry::kGalaxyRecordPrefix))
    return refuse("the galaxy records are read by their own rule.");
  // The default fallback is 0, so an integer with min 1 has to name its own fallback: 1..10 with
  // fallback 0 is refused, with fallback 1 it is accepted.
  if (key.is_int && (key.min > key.max || key.fallback < key.min || key.fallback > key.max))
    return refuse("its range is empty or leaves out its fallback.");
  if (key.is_int && key.merge) return refuse("only a text is merged.");
  if (key.daily == DailyRule::kTodaysCount && (!key.is_int || key.day_key.empty()))
    return refuse("a day's count is an integer with its date key.");
  if (key.daily == DailyRule::kKeepTodaysDate && key.is_int) return refuse("a date is a text.");
  // All checks finish before anything is changed, so a refused key leaves the table as it was.
  for (const SavedKey& k : keys_) {
    if (k.key == key.key) return refuse("it is registered already.");
    // Slot 0 is exempt, since any number of keys may stay on the device.
    if (key.slot > 0 && k.slot == key.slot) return refuse("cloud slot " + std::to_string(key.slot) + " holds \"" + k.key + "\".");
  }
  // Cloud keys by slot, then the keys of this device in the order they came.
  const auto at = std::find_if(keys_.begin(), keys_.end(), [&key](const SavedKey& k) {
    // With slots 1, 2, 4, 19 and then device-only keys, a new slot 5 lands before 19, and a new
    // slot 30 before the first device-only key. A device-only key matches nothing and goes to the
    // end.
    return key.travels() && (!k.travels() || k.slot > key.slot);
  });
  // Inserting can move the stored elements, so a pointer obtained from Find earlier must not be
  // used after another key is added.
  keys_.insert(at, std::move(key));
  // The lists are rebuilt from keys_, which is already in slot order, so they come out sorted
  // whatever order the owners registered in.
  text_.clear();
  int_.clear();
  for (const SavedKey& k : keys_)
    if (k.travels()) (k.is_int ? int_ : text_).push_back(k.key);
  known_ = text_;
  known_.insert(known_.end(), int_.begin(), int_.end());
  return true;
}

// A linear search over every registered key, including those that stay on the device.
const SavedKey* SavedKeyTable::Find(std::string_view key) const {
  for (const SavedKey& k : keys_)
    if (k.key == key) return &k;
  return nullptr;
}

SavedKeyTable& SaveKeyRegistry::Table() {
  // Built on first use, so owners may register from their files' start-up in any order.
  static SavedKeyTable table = [] {
    using K = SavedKeys;
    // Filled before any other owner can reach the table, so these slots are taken first: a later
    // registration asking for slot 4 is refused.
    SavedKeyTable t;
    t.Add({.key = K::kPlayerData, .slot = 1});
    t.Add({.key = K::kInventory, .slot = 2});
    t.Add({.key = K::kMetrics, .slot = 4});
    // Copies fallback and range from the typed accessor, so the table and local reads share one
    // set of bounds.
    const auto integer = [&t](const StoredInt& i, int slot) {
      t.Add({.key = i.key, .slot = slot, .is_int = true, .fallback = i.fallback, .min = i.min, .max = i.max});
    };
    integer(SavedInts::kSector, 19);
    integer(SavedInts::kGalaxy, 20);
    integer(SavedInts::kHighestGalaxy, 21);
    integer(SavedInts::kSeenGalaxy, 22);
    // Galaxy 1 uses the plain key without the "g" suffix, so it passes the prefix refusal in Add
    // and is an ordinary registry key.
    integer(SavedInts::BestSector(1), 23);
    return t;
  }();
  return table;
}

bool SaveKeyRegistry::Register(SavedKey key) { return Table().Add(std::move(key)); }

const std::vector<std::string>& SaveKeyRegistry::KnownKeyPrefixes() {
  static const std::vector<std::string> prefixes = {std::string(kGalaxyRecordPrefix)};
  return prefixes;
}

std::size_t SaveKeyRegistry::MaxCaptureEntries() {
  return KnownKeys().size() + GalaxyRecordKeys(kMaxGalaxyNumber).size();
}

std::string SaveKeyRegistry::GalaxyRecordKey(std::int32_t galaxy) {
  return std::string(kGalaxyRecordPrefix) + std::to_string(galaxy);
}

std::vector<std::string> SaveKeyRegistry::GalaxyRecordKeys(std::int32_t highest) {
  // Capping before the + 1 keeps the sum from overflowing at the largest integer and ends the list
  // at kMaxGalaxyNumber. A highest of 1 gives only g2; a highest of 5 gives g2 to g6.
  const std::int32_t capped = std::min(highest, kMaxGalaxyNumber - 1);
  const std::int32_t last = std::max(2, capped + 1);
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(last - 1));
  for (std::int32_t g = 2; g <= last; ++g) keys.push_back(GalaxyRecordKey(g));
  return keys;
}

std::int32_t SaveKeyRegistry::GalaxyOfRecordKey(std::string_view key) {
  if (!key.starts_with(kGalaxyRecordPrefix)) return 0;
  const std::string_view rest = key.substr(kGalaxyRecordPrefix.size());
  // Canonical decimal only: digits, no sign, no leading zero, no blanks.
  if (rest.empty() || rest.size() > 10 || rest.front() == '0') return 0;
  // from_chars would accept a leading minus, so the digits are checked first. At most ten digits
  // always fit the 64-bit value.
  if (!std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (ec != std::errc{} || ptr != rest.data() + rest.size()) return 0;
  // "g1" yields 0 as well, because galaxy 1 has no record key of this form.
  if (value < 2 || value > kMaxGalaxyNumber) return 0;
  return static_cast<std::int32_t>(value);
}

bool SaveKeyRegistry::IsProgressKey(std::string_view key) {
  if (key.empty()) return false;
  for (const auto& k : KnownKeys())
    if (k == key) return true;
  return GalaxyOfRecordKey(key) != 0;
}

std::int32_t SaveKeyRegistry::HighestGalaxyIn(const LocalSaveSnapshot& snapshot) {
  // An empty snapshot therefore gives 1. With galaxy 3 and a record for galaxy 7 the result is 7;
  // text entries do not count.
  std::int32_t highest = 1;
  for (const auto& e : snapshot.Entries) {
    if (!e.IsInt) continue;
    if (e.Key == SavedKeys::kHighestGalaxy || e.Key == SavedKeys::kGalaxy) {
      highest = std::max(highest, e.IntValue);
    } else if (const std::int32_t g = GalaxyOfRecordKey(e.Key); g != 0) {
      highest = std::max(highest, g);
    }
  }
  return std::min(highest, kMaxGalaxyNumber);
}

std::optional<StoredInt> SaveKeyRegistry::IntKeyOf(std::string_view key) {
  // A device-only integer is passed over here and, as Add refuses the record prefix, ends as
  // nullopt.
  if (const SavedKey* k = Find(key); k && k->is_int && k->travels()) return k->Int();
  if (const std::int32_t g = GalaxyOfRecordKey(key); g != 0) return SavedInts::BestSector(g);
  return std::nullopt;
}

std::int32_t SaveKeyRegistry::Bounded(std::string_view key, std::int32_t value) {
  const auto k = IntKeyOf(key);
  // Text keys and unknown keys have no range, so their value comes back unchanged.
  return k ? k->Bounded(value) : value;
}

std::string SaveKeyRegistry::ImplausibleValue(const LocalSaveSnapshot& snapshot) {
  for (const auto& e : snapshot.Entries) {
    if (!e.IsInt) continue;
    const auto k = IntKeyOf(e.Key);
    if (!k) continue;
    // The lower limit is 0 rather than k->min: a sector of 0 passes though its minimum is 1, while
    // -1 and 100001 are reported.
    if (e.IntValue > k->max || e.IntValue < 0)
      return e.Key + " = " + std::to_string(e.IntValue) + " is outside 0.." + std::to_string(k->max) + ".";
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// Binary snapshot

Bytes SavePayload::Serialize(const LocalSaveSnapshot& snapshot) {
  // The order of writes is the format. Deserialize reads the same fields in the same order, so a
  // change here needs the matching change there.
  BinaryWriter w;
  w.Raw(std::string_view("OVCS"));
  w.U8(kFormat);
  w.I32(static_cast<std::int32_t>(snapshot.Entries.size()));
  for (const auto& e : snapshot.Entries) {
    w.U8(e.IsInt ? 1 : 0);
    w.String7(e.Key);
    if (e.IsInt)
      w.I32(e.IntValue);
    else
      w.String7(e.StringValue);
  }
  w.String7(snapshot.Nickname);
  return w.Take();
}

namespace {

constexpr const char* kEndOfData = "Unexpected end of cloud save data.";

// Texts are decoded leniently, as UTF-8 readers do: malformed sequences become U+FFFD, so every
// text handed on is valid UTF-8. Valid text (nearly always) is kept as its bytes after one check.
std::string ReadText(BinaryReader& r) {
  // The reader records a failed read instead of throwing, so the result may be used only after
  // ok() has been checked; the two helpers below do the same.
  std::string raw = r.String7();
  if (!r.ok()) throw InvalidDataError(kEndOfData);
  if (utf::IsValidUtf8(raw)) return raw;
  return utf::ToUtf8(utf::ToUtf16(raw));
}

std::uint8_t ReadByte(BinaryReader& r) {
  const std::uint8_t v = r.U8();
  if (!r.ok()) throw InvalidDataError(kEndOfData);
  return v;
}

std::int32_t ReadInt(BinaryReader& r) {
  const std::int32_t v = r.I32();
  if (!r.ok()) throw InvalidDataError(kEndOfData);
  return v;
}

}  // namespace

LocalSaveSnapshot SavePayload::Deserialize(std::span<const std::uint8_t> bytes) {
  BinaryReader r(bytes);
  // Fewer than four bytes is simply not a payload.
  if (bytes.size() < 4 || std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) != "OVCS")
    throw InvalidDataError("Not a cloud save payload.");
  r.Raw(4);
  const std::uint8_t format = ReadByte(r);
  // Tested before the count is read, because a later format may lay out everything after this byte
  // differently.
  if (format >= 2)
    throw InvalidDataError("Cloud save format " + std::to_string(format) + " is newer than this build.");
  const std::int32_t count = ReadInt(r);
  // The unsigned cast lets one comparison catch negative counts too: -1 becomes 4294967295, far
  // above kMaxEntries.
  if (static_cast<std::uint32_t>(count) > kMaxEntries) throw InvalidDataError("Bad entry count.");

  LocalSaveSnapshot snapshot;
  // Each entry takes at least 2 bytes (type and key length), so the bytes left bound the
  // reservation as well as the count does.
  snapshot.Entries.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), r.remaining() / 2));
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t type = ReadByte(r);
    std::string key = ReadText(r);
    if (type == 1) {
      snapshot.Entries.push_back(LocalSaveEntry::Int(std::move(key), ReadInt(r)));
    } else if (type == 0) {
      std::string value = ReadText(r);
      snapshot.Entries.push_back(LocalSaveEntry::String(std::move(key), std::move(value)));
    } else {
      throw InvalidDataError("Unknown entry type " + std::to_string(type) + ".");
    }
  }
  snapshot.Nickname = ReadText(r);
  return snapshot;  // trailing bytes are ignored
}

std::string SavePayload::Encode(const LocalSaveSnapshot& snapshot) {
  if (snapshot.Entries.size() > kMaxEntries) throw InvalidDataError("Too many entries for a cloud save.");
  const Bytes binary = Serialize(snapshot);
  // Measured before compression, since the decoder's limit applies to the inflated bytes.
  if (binary.size() > kMaxInflatedBytes) throw InvalidDataError("The save is larger than a cloud save may inflate.");
  // The fastest level: about 3 % larger than the default and several times quicker on a big save.
  const Bytes compressed = codec::GzipCompress(binary, codec::kGzipFastestLevel);
  if (compressed.empty()) throw InvalidDataError("Compressing the save failed.");
  return codec::Base64Encode(compressed);
}

LocalSaveSnapshot SavePayload::Decode(std::string_view payload) {
  if (payload.size() > kMaxPayloadChars) throw InvalidDataError("Cloud save payload is too large.");
  const auto compressed = codec::Base64Decode(payload);
  if (!compressed) throw InvalidDataError("Cloud save payload is not valid Base64.");
  // The limit is handed to the decompressor, so a small payload that would expand hugely is
  // refused here and never parsed.
  const auto binary = codec::GzipDecompress(*compressed, kMaxInflatedBytes);
  if (!binary)
    throw InvalidDataError("Cloud save payload is not a gzip stream within " +
                           std::to_string(kMaxInflatedBytes) + " bytes.");
  return Deserialize(*binary);
}

// ---------------------------------------------------------------------------------------------
// Hash

std::string SavePayload::Hash(const LocalSaveSnapshot& snapshot) {
  codec::Fnv1a64Hasher h;
  auto mix = [&h](std::string_view text) {
    h.MixText(text);
    // The separator marks where a text ends, so "ab" then "c" does not hash like "a" then "bc".
    h.MixUnit(31);
  };
  std::string number;
  // Entries are mixed in snapshot order, so the same entries in another order generally give
  // another hash.
  for (const auto& e : snapshot.Entries) {
    mix(e.Key);
    if (e.IsInt) {
      number = "i";
      number += std::to_string(e.IntValue);
      mix(number);
    } else {
      mix(e.StringValue);
    }
  }
  mix(snapshot.Nickname);
  const std::uint64_t v = h.value();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  // Writes from the lowest four bits at the right end, keeping leading zeros: 0x1f becomes
  // fourteen zeros followed by "1f".
  for (int i = 0; i < 16; ++i) out[15 - i] = kHex[(v >> (4 * i)) & 0xF];
  return out;
}

}  // namespace orv
