// The server's payload check gives the client decoder's verdict, message for message.
#include <gtest/gtest.h>

#include "engine/platform/codec.h"
#include "server/cloudsave/payload_check.h"
#include "wire/save/save_payload.h"

namespace orv::server {
namespace {

// Compares two judges of one payload text: CheckSavePayload, which returns its verdict as a
// string, and SavePayload::Decode, whose exception DecoderVerdict turns into a string of the same
// shape. Wrap builds the form both take, gzip first and Base64 around it. The test serialises one
// good snapshot, damages copies of its bytes and requires equal verdicts, so a message changed on
// one side alone fails it.
std::string Wrap(const Bytes& binary) { return codec::Base64Encode(codec::GzipCompress(binary)); }

// An empty string means the payload decoded; an exception of a type other than InvalidDataError is
// not caught here and fails the test.
std::string DecoderVerdict(const std::string& payload) {
  try {
    (void)SavePayload::Decode(payload);
    return {};
  } catch (const InvalidDataError& e) {
    return e.what();
  }
}

TEST(PayloadCheck, AgreesWithTheDecoderOnEveryKindOfPayload) {
  LocalSaveSnapshot snap;
  snap.Entries.push_back(LocalSaveEntry::String("orvantis.record", R"({"v":"caf\u00e9 \xF0\x9F\x9A\x80"})"));
  snap.Entries.push_back(LocalSaveEntry::String("bad.utf8", std::string("\xC3\x28\xFF", 3)));
  snap.Entries.push_back(LocalSaveEntry::Int("orvantis.galaxy", 4));
  snap.Nickname = "Pilot";
  const Bytes good = SavePayload::Serialize(snap);
  auto with = [&](std::size_t at, std::uint8_t v) {
    Bytes b = good;
    b[at] = v;
    return b;
  };
  Bytes bad_count = good;
  bad_count[5] = 0xFF;
  bad_count[6] = 0xFF;
  bad_count[7] = 0xFF;
  bad_count[8] = 0x7F;
  // Each 0xFF has its continuation bit set, so after five bytes (35 value bits) the varint still
  // has not ended.
  Bytes long_varint = {'O', 'V', 'C', 'S', 1, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

  struct Case {
    const char* what;
    std::string payload;
  };
  const std::vector<Case> cases = {
      {"a good snapshot with invalid UTF-8 in a text", Wrap(good)},
      {"no entries", Wrap(SavePayload::Serialize({}))},
      {"every byte but the last", Wrap(Bytes(good.begin(), good.end() - 1))},
      {"the header only", Wrap(Bytes(good.begin(), good.begin() + 7))},
      {"three bytes", Wrap(Bytes{'O', 'V', 'C'})},
      {"a wrong magic", Wrap(with(0, 'X'))},
      {"a newer format", Wrap(with(4, 2))},
      {"a negative count", Wrap(bad_count)},
      {"an unknown entry type", Wrap(with(9, 7))},
      {"a varint over five bytes", Wrap(long_varint)},
      {"not Base64", "not base64!"},
      {"Base64 of no gzip stream", codec::Base64Encode(good)},
      {"an empty payload", ""},
      {"a payload over the character cap", std::string(SavePayload::kMaxPayloadChars + 4, 'A')},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckSavePayload(c.payload), DecoderVerdict(c.payload)) << c.what;
  // Agreement alone would also hold if both refused, so the good payload's verdict is pinned to
  // acceptance.
  EXPECT_EQ(CheckSavePayload(Wrap(good)), "");
}

}  // namespace
}  // namespace orv::server
