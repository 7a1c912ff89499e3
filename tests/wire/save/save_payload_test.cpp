/*
 * Pins down the save payload's byte layout, its refusals, its hash and the registry of keys a save
 * may hold. Most decoding cases write a binary snapshot by hand, wrap it with the first helper as
 * gzip inside Base64, and feed it to the decoder, so input the encoder would not produce can be
 * tested too. Cases about the layout alone skip the wrapping and go straight through Serialize and
 * Deserialize. The registry cases use tables of their own for most registrations; the game's
 * shared registry is touched just with registrations that must be refused, so other tests still
 * find it unchanged.
 */
#include "wire/save/save_payload.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/codec.h"
#include "engine/platform/log.h"
#include "engine/platform/utf.h"

namespace orv {
namespace {

// Compresses first and encodes second, the reverse of what Decode undoes. The bytes are not
// inspected, so a broken snapshot still arrives in a valid wrapper and the refusal comes from the
// snapshot reader.
std::string Payload(const Bytes& binary) { return codec::Base64Encode(codec::GzipCompress(binary)); }

// The header of a binary snapshot followed by whatever the case appends.
Bytes Snapshot(std::uint8_t format, std::int32_t count, const std::function<void(BinaryWriter&)>& rest) {
  BinaryWriter w;
  w.Raw(std::string_view("OVCS"));
  w.U8(format);
  // The count is written as given, not derived from what the case appends, so a case can promise
  // more entries than follow or a negative number.
  w.I32(count);
  // Cases pass nullptr to stop after the nine header bytes; calling an empty std::function would
  // throw std::bad_function_call.
  if (rest) rest(w);
  return w.Take();
}

// Mixes what is easily lost on a round trip: a text entry with an empty value, a negative integer,
// and a nickname whose characters take two, three and four bytes in UTF-8.
LocalSaveSnapshot Sample() {
  LocalSaveSnapshot s;
  s.Entries.push_back(LocalSaveEntry::String("orvantis.playerdata", R"({"Credits":{"mantissa":1.5,"exponent":3}})"));
  s.Entries.push_back(LocalSaveEntry::String("freechest.dailydate", ""));
  s.Entries.push_back(LocalSaveEntry::Int("orvantis.sector", 3));
  s.Entries.push_back(LocalSaveEntry::Int("orvantis.sector.best.g2", -7));
  s.Nickname = "Pilot \xC3\xA9\xE6\x98\x9F\xF0\x9F\x9A\x80";  // é, a CJK character, an astral emoji
  return s;
}

TEST(SavePayloadBinary, EmptySnapshotIsTenBytesAndRoundTrips) {
  const Bytes bytes = SavePayload::Serialize({});
  // Four magic bytes, one format byte, a four-byte count of zero and one zero byte for the length
  // of the empty nickname: 4 + 1 + 4 + 1 = 10.
  const Bytes expected = {'O', 'V', 'C', 'S', 0x01, 0, 0, 0, 0, 0x00};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(SavePayload::Deserialize(bytes), LocalSaveSnapshot{});
}

TEST(SavePayloadBinary, IntegerAndTextEntryLayout) {
  LocalSaveSnapshot s;
  s.Entries.push_back(LocalSaveEntry::Int("orvantis.sector", 3));
  // A length of 300 no longer fits the seven bits of a single varint byte, so the two-byte form is
  // exercised as well.
  s.Entries.push_back(LocalSaveEntry::String("k", std::string(300, 'x')));
  s.Nickname = "N";
  const Bytes bytes = SavePayload::Serialize(s);

  // After the magic and format come the count 2, low byte first, then the first entry: type 1 for
  // an integer and key length 15, the length of "orvantis.sector".
  Bytes expected = {'O', 'V', 'C', 'S', 0x01, 2, 0, 0, 0, 0x01, 0x0F};
  for (char c : std::string("orvantis.sector")) expected.push_back(static_cast<std::uint8_t>(c));
  // The integer 3 in four little-endian bytes, then the second entry: type 0 for text, key length
  // 1, the key, and the value length as a varint. 0xAC carries the low seven bits 0x2C = 44 and
  // the continuation bit, 0x02 adds 2 x 128, giving 300.
  for (int b : {0x03, 0x00, 0x00, 0x00, 0x00, 0x01, int('k'), 0xAC, 0x02}) expected.push_back(static_cast<std::uint8_t>(b));
  expected.insert(expected.end(), 300, 'x');
  expected.push_back(0x01);
  expected.push_back('N');
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(SavePayload::Deserialize(bytes), s);
}

TEST(SavePayloadBinary, FormatZeroReadsLikeFormatOneAndTrailingBytesAreIgnored) {
  const Bytes bytes = Snapshot(0, 1, [](BinaryWriter& w) {
    w.U8(1);
    w.String7("orvantis.galaxy");
    w.I32(4);
    w.String7("nick");
    // Written raw, with no length before it, so the decoder has to stop by itself once the
    // nickname is read.
    w.Raw(std::string_view("garbage after the nickname"));
  });
  const LocalSaveSnapshot s = SavePayload::Decode(Payload(bytes));
  // ASSERT rather than EXPECT, because indexing the first entry of an empty list below would be
  // undefined.
  ASSERT_EQ(s.Entries.size(), 1u);
  EXPECT_EQ(s.Entries[0], LocalSaveEntry::Int("orvantis.galaxy", 4));
  EXPECT_EQ(s.Nickname, "nick");
}

TEST(SavePayloadBinary, MalformedUtf8ReadsAsReplacementCharacter) {
  const Bytes bytes = Snapshot(1, 1, [](BinaryWriter& w) {
    w.U8(0);
    w.String7("k");
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one: "\xFFb" would be a single out-of-range escape.
    w.String7("a\xFF" "b");
    w.String7("");
  });
  const LocalSaveSnapshot s = SavePayload::Deserialize(bytes);
  // One bad byte becomes one U+FFFD, three bytes in UTF-8, and the valid letters on both sides
  // survive.
  EXPECT_EQ(s.Entries.at(0).StringValue, "a\xEF\xBF\xBD" "b");
}

// Valid text is handed on as its bytes; any other reads exactly as the lenient UTF-16 round trip.
TEST(SavePayloadBinary, TextsReadAsTheLenientRoundTripGives) {
  // The text with an embedded NUL needs its explicit length of 10, or the string would end after
  // "nul". U+FFFD and the noncharacter U+FFFE are well-formed UTF-8, while the last five are
  // malformed: an overlong slash, an encoded surrogate, a value past U+10FFFF, a sequence missing
  // its last byte and a continuation byte with no lead.
  const std::string texts[] = {"",
                               "plain ascii",
                               std::string("nul\0inside", 10),
                               "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x9A\x80",
                               "\xEF\xBF\xBD genuine replacement",
                               "\xEF\xBF\xBE noncharacter",
                               "overlong \xC0\xAF",
                               "surrogate \xED\xA0\x80",
                               "above the range \xF4\x90\x80\x80",
                               "cut short \xE6\x97",
                               "lone continuation \x80"};
  for (const std::string& text : texts) {
    // The same text goes in as key, value and nickname, so all three places where the format holds
    // text are held to one rule.
    const Bytes bytes = Snapshot(1, 1, [&](BinaryWriter& w) {
      w.U8(0);
      w.String7(text);
      w.String7(text);
      w.String7(text);
    });
    const LocalSaveSnapshot s = SavePayload::Deserialize(bytes);
    // The expectation is computed by the UTF helpers instead of spelled out, so changing how they
    // replace malformed input changes what this test demands of the decoder.
    const std::string lenient = utf::ToUtf8(utf::ToUtf16(text));
    EXPECT_EQ(s.Entries.at(0).Key, lenient) << text;
    EXPECT_EQ(s.Entries.at(0).StringValue, lenient) << text;
    EXPECT_EQ(s.Nickname, lenient) << text;
  }
}

TEST(SavePayloadCodec, EncodeDecodeRoundTrip) {
  const LocalSaveSnapshot s = Sample();
  const std::string payload = SavePayload::Encode(s);
  EXPECT_EQ(payload.find('\n'), std::string::npos);
  EXPECT_EQ(SavePayload::Decode(payload), s);
  // The payload is plain Base64 of one gzip stream of the binary snapshot.
  const auto gz = codec::Base64Decode(payload);
  ASSERT_TRUE(gz);
  // Compares the inflated bytes, not the compressed ones, so the test does not depend on how the
  // compressor chose to pack them.
  EXPECT_EQ(codec::GzipDecompress(*gz, SavePayload::kMaxInflatedBytes), SavePayload::Serialize(s));
}

TEST(SavePayloadCodec, CountOfExactlyTheLimitIsAccepted) {
  const int n = static_cast<int>(SavePayload::kMaxEntries);
  const Bytes bytes = Snapshot(1, n, [n](BinaryWriter& w) {
    for (int i = 0; i < n; ++i) {
      w.U8(1);
      // All entries share one key, and the size check below expects the full count, so the decoder
      // must keep duplicates rather than merge them.
      w.String7("k");
      w.I32(i);
    }
    w.String7("");
  });
  const LocalSaveSnapshot s = SavePayload::Decode(Payload(bytes));
  ASSERT_EQ(s.Entries.size(), SavePayload::kMaxEntries);
  // Each entry holds its own index, so the last value proves that the entries were read in order
  // up to the final one.
  EXPECT_EQ(s.Entries.back().IntValue, n - 1);
}

// The largest save the game can capture (every registry key, a record for every galaxy up to the
// cap) fits the upload cap and restores; one entry over the decoder's limit is refused before
// anything is sent.
TEST(SavePayloadCodec, TheLargestCaptureRestoresAndOversizedSavesAreNotEncoded) {
  LocalSaveSnapshot s;
  for (const auto& k : SaveKeyRegistry::StringKeys()) s.Entries.push_back(LocalSaveEntry::String(k, "{\"v\":1}"));
  for (const auto& k : SaveKeyRegistry::IntKeys()) s.Entries.push_back(LocalSaveEntry::Int(k, 9999));
  for (const auto& k : SaveKeyRegistry::GalaxyRecordKeys(SaveKeyRegistry::kMaxGalaxyNumber))
    s.Entries.push_back(LocalSaveEntry::Int(k, 2147483647));
  s.Nickname = "Star Miner 42";
  ASSERT_EQ(s.Entries.size(), SaveKeyRegistry::MaxCaptureEntries());
  // 18 text keys, 6 integer keys and the records of galaxies 2 to 10000, which are 9999: 18 + 6 +
  // 9999 = 10023. Registering another progress key changes this number.
  EXPECT_EQ(s.Entries.size(), 10023u);
  EXPECT_LE(SaveKeyRegistry::MaxCaptureEntries(), SavePayload::kMaxEntries);
  const std::string payload = SavePayload::Encode(s);
  EXPECT_LE(payload.size(), 819200u);
  EXPECT_EQ(SavePayload::Decode(payload), s);

  while (s.Entries.size() <= SavePayload::kMaxEntries) s.Entries.push_back(LocalSaveEntry::Int("x", 1));
  // The loop above stops at one entry more than kMaxEntries, the smallest count that must be
  // refused.
  EXPECT_THROW(SavePayload::Encode(s), InvalidDataError);
}

// The payload is a function so that each input is built when its case runs; the inputs beyond the
// size caps are then not all held in memory at once.
struct DecodeErrorCase {
  const char* name;
  std::function<std::string()> payload;
  std::string message;
};

TEST(SavePayloadCodec, EveryRefusalCarriesItsMessage) {
  const std::string kEnd = "Unexpected end of cloud save data.";
  // The messages also fix the order of the checks. The snapshots with a newer format or a bad
  // count end right after the header, yet must report the format or the count, so both are judged
  // before anything further is read. Input shorter than the magic counts as a foreign payload, not
  // as a truncated save.
  const std::vector<DecodeErrorCase> cases = {
      {"magic", [] { return Payload({'O', 'V', 'C', 'X', 1, 0, 0, 0, 0, 0}); }, "Not a cloud save payload."},
      {"shorter than magic", [] { return Payload({'O', 'V'}); }, "Not a cloud save payload."},
      {"empty binary", [] { return Payload({}); }, "Not a cloud save payload."},
      {"format 2", [] { return Payload(Snapshot(2, 0, nullptr)); }, "Cloud save format 2 is newer than this build."},
      {"format 255", [] { return Payload(Snapshot(255, 0, nullptr)); },
       "Cloud save format 255 is newer than this build."},
      {"count over the limit", [] { return Payload(Snapshot(1, SavePayload::kMaxEntries + 1, nullptr)); },
       "Bad entry count."},
      {"count -1", [] { return Payload(Snapshot(1, -1, nullptr)); }, "Bad entry count."},
      {"entry type 7",
       [] {
         return Payload(Snapshot(1, 1, [](BinaryWriter& w) {
           w.U8(7);
           w.String7("k");
           w.String7("");
         }));
       },
       "Unknown entry type 7."},
      {"missing format byte", [] { return Payload({'O', 'V', 'C', 'S'}); }, kEnd},
      {"short count", [] { return Payload({'O', 'V', 'C', 'S', 1, 0, 0}); }, kEnd},
      {"fewer entries than counted", [] { return Payload(Snapshot(1, 3, [](BinaryWriter& w) {
         w.U8(1);
         w.String7("k");
         w.I32(1);
       })); },
       kEnd},
      {"key length past the end",
       [] {
         return Payload(Snapshot(1, 1, [](BinaryWriter& w) {
           w.U8(0);
           // The key claims 1000 bytes while five follow, so the length has to be checked against
           // what is left before it is used.
           w.VarUint(1000);
           w.Raw(std::string_view("short"));
         }));
       },
       kEnd},
      {"varint longer than five bytes",
       [] {
         return Payload(Snapshot(1, 1, [](BinaryWriter& w) {
           w.U8(0);
           // Each 0x80 says that another byte follows and adds no value. Five groups of seven bits
           // already cover 32 bits, so the reader must give up instead of going on to the closing
           // 0x01.
           for (int i = 0; i < 6; ++i) w.U8(0x80);
           w.U8(0x01);
         }));
       },
       kEnd},
      {"truncated integer value",
       [] {
         return Payload(Snapshot(1, 1, [](BinaryWriter& w) {
           w.U8(1);
           w.String7("k");
           w.U8(5);
         }));
       },
       kEnd},
      {"missing nickname", [] { return Payload(Snapshot(1, 0, nullptr)); }, kEnd},
      {"not base64", [] { return std::string("%%not base64%%"); }, "Cloud save payload is not valid Base64."},
      {"base64 but not gzip", [] { return codec::Base64Encode(AsBytes("OVCS plain bytes")); },
       "Cloud save payload is not a gzip stream within 8388608 bytes."},
      {"inflates past the cap",
       [] {
         Bytes big = Snapshot(1, 0, nullptr);
         // The zeros leave a well-formed snapshot, with an empty nickname and trailing bytes that
         // would be ignored, so its size is the one reason to refuse it.
         big.resize(SavePayload::kMaxInflatedBytes + 1, 0);
         return Payload(big);
       },
       "Cloud save payload is not a gzip stream within 8388608 bytes."},
      {"text past the size bound", [] { return std::string(SavePayload::kMaxPayloadChars + 4, 'A'); },
       "Cloud save payload is too large."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      SavePayload::Decode(c.payload());
      ADD_FAILURE() << "decoded";
    } catch (const InvalidDataError& e) {
      // The whole text is compared, so rewording a message, or changing a limit quoted in it,
      // means changing the table too.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(SavePayloadCodec, InflatedSizeExactlyAtTheCapIsAccepted) {
  // One text entry padded so that the whole binary is exactly the cap.
  const std::size_t fixed = 4 + 1 + 4 + 1 + 2 /*key "k"*/ + 4 /*varint of the value length*/ + 1;
  // The fixed parts add up to 17 bytes, leaving 8388608 - 17 = 8388591 for the value. That length
  // lies between 2^21 and 2^28, which is why its varint is counted as four bytes.
  const std::size_t value_len = SavePayload::kMaxInflatedBytes - fixed;
  const Bytes bytes = Snapshot(1, 1, [&](BinaryWriter& w) {
    w.U8(0);
    w.String7("k");
    w.String7(std::string(value_len, 'z'));
    w.String7("");
  });
  ASSERT_EQ(bytes.size(), SavePayload::kMaxInflatedBytes);
  EXPECT_EQ(SavePayload::Decode(Payload(bytes)).Entries.at(0).StringValue.size(), value_len);
}

TEST(SavePayloadHash, KnownValuesAndSeparation) {
  // With no entries and an empty nickname just one separator unit, 31, is hashed:
  // (14695981039346656037 ^ 31) * 1099511628211 modulo 2^64 is this value.
  EXPECT_EQ(SavePayload::Hash({}), "af63d24c8601db8e");

  LocalSaveSnapshot as_int, as_text;
  as_int.Entries.push_back(LocalSaveEntry::Int("orvantis.sector", 5));
  as_text.Entries.push_back(LocalSaveEntry::String("orvantis.sector", "i5"));
  // An integer is hashed as the letter i followed by its decimal digits and the entry type is not
  // mixed in, so these two different snapshots share a hash.
  EXPECT_EQ(SavePayload::Hash(as_int), SavePayload::Hash(as_text));

  LocalSaveSnapshot a, b;
  a.Entries.push_back(LocalSaveEntry::String("ab", "c"));
  b.Entries.push_back(LocalSaveEntry::String("a", "bc"));
  // Joined together, both entries read "abc"; the separator between key and value is what keeps
  // them apart.
  EXPECT_NE(SavePayload::Hash(a), SavePayload::Hash(b));

  LocalSaveSnapshot named;
  named.Nickname = "x";
  EXPECT_NE(SavePayload::Hash(named), SavePayload::Hash({}));

  const std::string h = SavePayload::Hash(Sample());
  EXPECT_EQ(h.size(), 16u);
  EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Encoding and decoding must not alter the hash, so a restored save can be matched with its
  // source by hash alone.
  EXPECT_EQ(SavePayload::Hash(SavePayload::Decode(SavePayload::Encode(Sample()))), h);
}

TEST(SavePayloadHash, HashesUtf16CodeUnitsNotBytes) {
  // FNV-1a 64 computed by hand over 16-bit units: the UTF-8 bytes would give another value.
  auto fnv = [](std::initializer_list<std::uint64_t> units) {
    std::uint64_t v = 14695981039346656037ull;
    // Takes in a whole 16-bit unit per step, where the usual byte-wise FNV-1a would take two
    // steps; the unsigned product wraps modulo 2^64 as the algorithm needs.
    for (auto u : units) v = (v ^ u) * 1099511628211ull;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return std::string(buf);
  };
  LocalSaveSnapshot s;
  s.Entries.push_back(LocalSaveEntry::String("\xC3\xA9", "\xF0\x9F\x9A\x80"));  // é, U+1F680
  // U+1F680 enters as its surrogate pair, 0xD83D and 0xDE80. The unit 31 closes the key, then the
  // value, and the last one closes the empty nickname.
  EXPECT_EQ(SavePayload::Hash(s), fnv({0x00E9, 31, 0xD83D, 0xDE80, 31, 31}));
}

TEST(SaveKeyRegistry, KeyListsInRegistryOrder) {
  const auto& known = SaveKeyRegistry::KnownKeys();
  ASSERT_EQ(SaveKeyRegistry::StringKeys().size(), 18u);
  ASSERT_EQ(SaveKeyRegistry::IntKeys().size(), 6u);
  // The 18 text keys come first and the 6 integer keys after them, so index 17 is the last text
  // key and index 18 the first integer key.
  ASSERT_EQ(known.size(), 24u);
  EXPECT_EQ(known.front(), "orvantis.playerdata");
  EXPECT_EQ(known[16], "freechest.dailydate");
  EXPECT_EQ(known[17], "rewardedoffer.dailydate");
  EXPECT_EQ(known[18], "orvantis.sector");
  EXPECT_EQ(known.back(), "rewardedoffer.dailycount");
  EXPECT_EQ(SaveKeyRegistry::KnownKeyPrefixes(), std::vector<std::string>{"orvantis.sector.best.g"});
}

TEST(SaveKeyRegistry, RefusesAKeyOrSlotTakenTwiceAndKeysItCouldNotRead) {
  std::vector<std::string> errors;
  log::SetSink([&errors](log::Level level, const std::string& line) {
    if (level == log::Level::Error) errors.push_back(line);
  });
  SavedKeyTable t;
  ASSERT_TRUE(t.Add({.key = "a.text", .slot = 2}));
  ASSERT_TRUE(t.Add({.key = "a.count", .slot = 1, .is_int = true, .min = 0, .max = 9}));
  ASSERT_TRUE(t.Add({.key = "a.device"}));
  ASSERT_TRUE(t.Add({.key = "another.device"}));  // slot 0 is not a slot taken
  struct Case {
    const char* name;
    SavedKey key;
  };
  // Slots 1 and 2 are taken by the entries above. Cases that are not about a clash use a new key
  // and a free slot, so the duplicate checks cannot be what refuses them.
  const Case cases[] = {
      {"the same key again", {.key = "a.text", .slot = 7}},
      {"a device key again", {.key = "a.device"}},
      {"a slot taken", {.key = "b.text", .slot = 2}},
      {"a slot taken by an integer", {.key = "b.count", .slot = 1, .is_int = true}},
      {"no name", {.key = "", .slot = 8}},
      {"a negative slot", {.key = "c.text", .slot = -1}},
      {"a galaxy record", {.key = "orvantis.sector.best.g7", .slot = 9, .is_int = true}},
      {"an empty range", {.key = "d.count", .slot = 10, .is_int = true, .min = 5, .max = 4}},
      {"a fallback outside its range", {.key = "e.count", .slot = 11, .is_int = true, .fallback = -1, .min = 0}},
      {"a merged integer",
       {.key = "f.count", .slot = 12, .is_int = true, .merge = [](auto&, auto&, auto&) { return std::string(); }}},
      {"a day's count without its date", {.key = "g.count", .slot = 13, .is_int = true, .daily = DailyRule::kTodaysCount}},
      {"a date that is an integer", {.key = "h.date", .slot = 14, .is_int = true, .daily = DailyRule::kKeepTodaysDate}},
  };
  for (const Case& c : cases) {
    errors.clear();
    EXPECT_FALSE(t.Add(c.key)) << c.name;
    // One refusal logs exactly one error, and the ASSERT also guards the access to the first
    // element on the next line.
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_NE(errors[0].find("[SavedKeys]"), std::string::npos) << c.name;
  }
  // What was registered before stays, in slot order; keys of this device are no progress keys.
  EXPECT_EQ(t.TextKeys(), std::vector<std::string>{"a.text"});
  EXPECT_EQ(t.IntKeys(), std::vector<std::string>{"a.count"});
  // The text key comes first although its slot, 2, is higher than the integer's 1: slots order
  // keys within a kind, not across kinds.
  EXPECT_EQ(t.KnownKeys(), (std::vector<std::string>{"a.text", "a.count"}));
  // Two progress keys and two device keys; the refused registrations left nothing behind.
  EXPECT_EQ(t.All().size(), 4u);
  EXPECT_EQ(t.Find("a.count")->max, 9);

  // The game's registry refuses a second owner of a key or a slot and stays as it was.
  const std::vector<std::string> before = SaveKeyRegistry::KnownKeys();
  errors.clear();
  // Each of the two attempts clashes on one point alone: a known key with an unused slot here, a
  // new key with a used slot next.
  EXPECT_FALSE(SaveKeyRegistry::Register({.key = "orvantis.playerdata", .slot = 99}));
  EXPECT_FALSE(SaveKeyRegistry::Register({.key = "orvantis.somethingnew", .slot = 1}));
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_EQ(SaveKeyRegistry::KnownKeys(), before);
  // The sink holds a reference to the local error list, so it must not outlive this test.
  log::SetSink(nullptr);
}

TEST(SaveKeyRegistry, KeysSortBySlotWhateverOrderTheyCameIn) {
  SavedKeyTable t;
  for (int slot : {5, 1, 3}) t.Add({.key = "t" + std::to_string(slot), .slot = slot});
  for (int slot : {4, 2}) t.Add({.key = "i" + std::to_string(slot), .slot = slot, .is_int = true});
  EXPECT_EQ(t.KnownKeys(), (std::vector<std::string>{"t1", "t3", "t5", "i2", "i4"}));
}

TEST(SaveKeyRegistry, ProgressKeys) {
  // A record key is the prefix plus a galaxy number from 2 to 10000 in plain decimal. Signs,
  // leading zeros, spaces and trailing characters are refused, so one galaxy cannot appear under
  // two spellings, and a number too large for 32 bits must not wrap into the range.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"orvantis.playerdata", true},
      {"rewardedoffer.dailycount", true},
      {"orvantis.sector.best", true},
      {"orvantis.sector.best.g2", true},
      {"orvantis.sector.best.g10000", true},
      {"orvantis.sector.best.g10001", false},
      {"orvantis.sector.best.g1", false},
      {"orvantis.sector.best.g0", false},
      {"orvantis.sector.best.g-3", false},
      {"orvantis.sector.best.g+3", false},
      {"orvantis.sector.best.g03", false},
      {"orvantis.sector.best.g 3", false},
      {"orvantis.sector.best.g3x", false},
      {"orvantis.sector.best.g", false},
      {"orvantis.sector.best.g99999999999", false},
      {"Orvantis.playerdata", false},
      {"current_user", false},
      {"settings_v2", false},
      {"", false},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(SaveKeyRegistry::IsProgressKey(key), expected) << key;
}

TEST(SaveKeyRegistry, GalaxyRecordKeysCoverTwoToHighestPlusOne) {
  using V = std::vector<std::string>;
  // The list runs one past the highest galaxy: 3 gives the records of 2, 3 and 4.
  EXPECT_EQ(SaveKeyRegistry::GalaxyRecordKeys(3),
            (V{"orvantis.sector.best.g2", "orvantis.sector.best.g3", "orvantis.sector.best.g4"}));
  EXPECT_EQ(SaveKeyRegistry::GalaxyRecordKeys(1), V{"orvantis.sector.best.g2"});
  // Anything below 1 counts as 1, so the list is not empty even for a negative number.
  EXPECT_EQ(SaveKeyRegistry::GalaxyRecordKeys(-5), V{"orvantis.sector.best.g2"});
  // Adding one to the largest 32-bit integer would overflow, so the cap has to apply before the
  // addition or in a wider type.
  const auto capped = SaveKeyRegistry::GalaxyRecordKeys(2147483647);
  EXPECT_EQ(capped.size(), static_cast<std::size_t>(SaveKeyRegistry::kMaxGalaxyNumber - 1));
  EXPECT_EQ(capped.back(), "orvantis.sector.best.g10000");
}

TEST(SaveKeyRegistry, HighestGalaxyInSnapshot) {
  struct Case {
    std::vector<LocalSaveEntry> entries;
    std::int32_t expected;
  };
  // The result is the largest galaxy found, held between 1 and kMaxGalaxyNumber, so an empty
  // snapshot gives 1 and a huge stored value gives the cap.
  const std::vector<Case> cases = {
      {{}, 1},
      {{LocalSaveEntry::Int("orvantis.galaxy", 3)}, 3},
      {{LocalSaveEntry::Int("orvantis.galaxy.highest", 6), LocalSaveEntry::Int("orvantis.galaxy", 2)}, 6},
      // The galaxy of a record key counts, not the stored value.
      {{LocalSaveEntry::Int("orvantis.sector.best.g9", 1)}, 9},
      // Text entries are not looked at.
      {{LocalSaveEntry::String("orvantis.galaxy", "50")}, 1},
      {{LocalSaveEntry::Int("orvantis.galaxy", -4)}, 1},
      {{LocalSaveEntry::Int("orvantis.galaxy.highest", 2147483647)}, SaveKeyRegistry::kMaxGalaxyNumber},
  };
  for (const auto& c : cases) {
    LocalSaveSnapshot s;
    s.Entries = c.entries;
    EXPECT_EQ(SaveKeyRegistry::HighestGalaxyIn(s), c.expected);
  }
}

}  // namespace
}  // namespace orv
