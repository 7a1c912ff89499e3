/*
 * Judges an upload in two separate passes. The first undoes Base64 and gzip and walks the binary
 * snapshot in place, keeping nothing but the reader's position. The second takes a snapshot
 * already decoded, with its summary, and looks for values out of range. Both stop at the first
 * fault and describe it in text, where an empty text means accepted.
 */
#include "server/cloudsave/payload_check.h"

#include "engine/platform/bignum.h"
#include "engine/platform/codec.h"
#include "engine/platform/json_record.h"
#include "wire/save/save_payload.h"

namespace orv::server {
namespace {

constexpr const char* kEndOfData = "Unexpected end of cloud save data.";

// Steps over one String7 text; false when it runs past the end.
bool SkipText(BinaryReader& r) {
  // The length prefix is tested before it is used, since a failed read leaves no length to trust.
  // A prefix of 5 with 3 bytes left fails in Raw, which the second ok() reports.
  const std::uint32_t n = r.VarUint();
  if (!r.ok()) return false;
  r.Raw(n);
  return r.ok();
}

std::string CheckSnapshot(std::span<const std::uint8_t> bytes) {
  // The size test has to come first: the view spans four bytes whatever the buffer holds.
  if (bytes.size() < 4 || std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) != "OVCS")
    return "Not a cloud save payload.";
  BinaryReader r(bytes);
  r.Raw(4);
  const std::uint8_t format = r.U8();
  if (!r.ok()) return kEndOfData;
  if (format >= 2) return "Cloud save format " + std::to_string(format) + " is newer than this build.";
  const std::int32_t count = r.I32();
  if (!r.ok()) return kEndOfData;
  // The cast lets one comparison refuse negative counts too: -1 becomes 4294967295.
  if (static_cast<std::uint32_t>(count) > SavePayload::kMaxEntries) return "Bad entry count.";
  for (std::int32_t i = 0; i < count; ++i) {
    // An entry is a type byte, a key text and a value, which is an integer for type 1 and a text
    // for type 0. The key is stepped over before the type is judged, so an entry cut off inside
    // its key reports the end of data even when its type is unknown.
    const std::uint8_t type = r.U8();
    if (!r.ok() || !SkipText(r)) return kEndOfData;
    if (type == 1) {
      r.I32();
      if (!r.ok()) return kEndOfData;
    } else if (type == 0) {
      if (!SkipText(r)) return kEndOfData;
    } else {
      return "Unknown entry type " + std::to_string(type) + ".";
    }
  }
  // One more text follows the entries and must be complete even when the count is 0.
  if (!SkipText(r)) return kEndOfData;
  return {};
}

// The player record's wallet and energy beyond what the client keeps when it loads the record (it
// bounds credits and gems there, and energy by its cap): why, or empty. A record that does not
// read is the client's to keep aside, not judged here.
std::string ImplausibleWallet(const LocalSaveSnapshot& snapshot) {
  for (const auto& e : snapshot.Entries) {
    if (e.IsInt || e.Key != SavedKeys::kPlayerData) continue;
    const auto j = ParseJson(e.StringValue);
    if (!j || !j->is_object()) return {};
    try {
      for (const char* member : {"Credits", "CreditsThisPrestige"}) {
        BigDouble credits;
        ReadMember(*j, member, credits);
        // The sign needs its own test because the exponent does not show it: -5e3 has the small
        // exponent 3 and would pass the upper bound.
        if (credits.Sign() < 0 || credits.exponent() > SavedBounds::kMaxCreditExponent)
          return std::string("The player record's ") + member + " " + credits.ToString() + " is outside 0..1e" +
                 std::to_string(SavedBounds::kMaxCreditExponent) + ".";
      }
      std::int64_t gems = 0;
      ReadMember(*j, "Gems", gems);
      if (gems < 0 || gems > SavedBounds::kMaxGems)
        return "The player record's Gems " + std::to_string(gems) + " is outside 0.." +
               std::to_string(SavedBounds::kMaxGems) + ".";
      std::int64_t energy = 0;
      ReadMember(*j, "Energy", energy);
      if (energy < 0 || energy > SavedBounds::kMaxEnergy)
        return "The player record's Energy " + std::to_string(energy) + " is outside 0.." +
               std::to_string(SavedBounds::kMaxEnergy) + ".";
    } catch (const nlohmann::json::exception&) {
      // A JSON exception while a member is read counts like a text that does not parse: no fault
      // is reported.
      return {};
    }
  }
  return {};
}

}  // namespace

bool HoldsControlCharacters(std::string_view text) {
  // The bytes must be unsigned here. As signed chars, those of a multi-byte UTF-8 letter would be
  // negative, fall below 0x20 and get every accented nickname refused.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

std::string CheckSavePayload(std::string_view payload) {
  // The length is bounded before decoding, so an oversized upload costs no Base64 work.
  if (payload.size() > SavePayload::kMaxPayloadChars) return "Cloud save payload is too large.";
  const auto compressed = codec::Base64Decode(payload);
  if (!compressed) return "Cloud save payload is not valid Base64.";
  // The limit goes into the decompressor because a short gzip stream can inflate to a huge output.
  const auto binary = codec::GzipDecompress(*compressed, SavePayload::kMaxInflatedBytes);
  if (!binary)
    return "Cloud save payload is not a gzip stream within " + std::to_string(SavePayload::kMaxInflatedBytes) +
           " bytes.";
  return CheckSnapshot(*binary);
}

SaveValueFault CheckSaveValues(const LocalSaveSnapshot& snapshot, const CloudSaveSummary& summary) {
  constexpr const char* kImplausible = "IMPLAUSIBLE_VALUES";
  // This runs before the range checks, so a payload with both kinds of fault is answered with
  // NON_INTEGER_VALUE.
  for (const auto& e : snapshot.Entries)
    if (!e.IsInt && SaveKeyRegistry::IntKeyOf(e.Key))
      return {"NON_INTEGER_VALUE", e.Key + " holds a text where only an integer is valid."};
  if (auto why = SaveKeyRegistry::ImplausibleValue(snapshot); !why.empty()) return {kImplausible, std::move(why)};
  if (auto why = ImplausibleWallet(snapshot); !why.empty()) return {kImplausible, std::move(why)};
  // Shown to other players as the summary's is: no NUL or other control character, within its length.
  if (snapshot.Nickname.size() > kMaxNicknameBytes || HoldsControlCharacters(snapshot.Nickname))
    return {kImplausible, "The payload's nickname holds control characters or is too long."};
  // Both ends are allowed: 0 and max themselves pass.
  const auto outside = [](std::int64_t v, std::int64_t max) { return v < 0 || v > max; };
  if (outside(summary.galaxy, SavedBounds::kMaxGalaxy) || outside(summary.highestGalaxy, SavedBounds::kMaxGalaxy) ||
      outside(summary.planet, SavedBounds::kMaxSector) || summary.planetsCleared < 0 || summary.lifetimePlanets < 0 ||
      summary.prestiges < 0 || summary.playtimeSec < 0 || summary.gems < 0)
    return {kImplausible, "The summary holds a value outside what play reaches."};
  return {};
}

}  // namespace orv::server
