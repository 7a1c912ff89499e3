#pragma once
// The server's check of an uploaded payload: every bound of SavePayload::Decode, without building
// the snapshot. The server stores the payload as sent and never reads its texts, so the lenient
// UTF-8 cleaning the client's decoder does (a round trip through UTF-16 per text) is skipped; it
// cannot refuse a payload, so the verdict is the same.
#include <string>
#include <string_view>

namespace orv {
struct CloudSaveSummary;
}

namespace orv::server {

// Empty when SavePayload::Decode would accept the payload; otherwise the message it would throw.
std::string CheckSavePayload(std::string_view payload);

// Empty when every integer of a payload that CheckSavePayload accepted, and of its summary, is one
// play can produce (galaxy and sector numbers within SavedBounds, no negative counts); otherwise
// why not. A client clamps such values on apply, but a stored save is fetched by every device.
std::string CheckSaveValues(std::string_view payload, const CloudSaveSummary& summary);

}  // namespace orv::server
