#pragma once
// The server's check of an uploaded payload: every bound of SavePayload::Decode, without building
// the snapshot. The server stores the payload as sent and never reads its texts, so the lenient
// UTF-8 cleaning the client's decoder does (a round trip through UTF-16 per text) is skipped; it
// cannot refuse a payload, so the verdict is the same.
#include <cstddef>
#include <string>
#include <string_view>

namespace orv {
struct CloudSaveSummary;
struct LocalSaveSnapshot;
}

namespace orv::server {

// The most bytes of a nickname, the summary's and the payload's.
inline constexpr std::size_t kMaxNicknameBytes = 256;

// A NUL or another control character: refused in a text other players are shown.
bool HoldsControlCharacters(std::string_view text);

// Empty when SavePayload::Decode would accept the payload; otherwise the message it would throw.
// The upload itself decodes once with SavePayload::Decode (which this agrees with) and judges
// the snapshot; this check serves where no snapshot is wanted.
std::string CheckSavePayload(std::string_view payload);

// Why a payload that CheckSavePayload accepted holds values no play produces, with the error code
// the upload is refused with; an empty `why` when there is none.
struct SaveValueFault {
  const char* code = "";
  std::string why;
  bool ok() const { return why.empty(); }
};

// Every entry of an integer key of a decoded payload must be an integer (a text there is refused
// with NON_INTEGER_VALUE), and every integer of the payload and of its summary one play can
// produce (galaxy and sector numbers within SavedBounds, no negative counts), the player record's
// wallet and energy within SavedBounds and the payload's nickname as the summary's is bounded (else
// IMPLAUSIBLE_VALUES). A client clamps such values on apply, but a stored save is fetched by
// every device.
SaveValueFault CheckSaveValues(const LocalSaveSnapshot& snapshot, const CloudSaveSummary& summary);

}  // namespace orv::server
