#pragma once
// A request body read as a JSON object. The result is what ParseJson gives for the same text;
// only the way there differs: a long top-level string member of plain printable ASCII (a save's
// Base64 payload) is copied whole instead of through the JSON reader, which builds strings one
// character at a time (a tenth of a save's CPU).
#include <optional>
#include <string_view>

#include "engine/platform/json_record.h"

namespace orv::server::http {

// Members shorter than this go through the JSON reader as they are.
inline constexpr std::size_t kLiftedStringBytes = 512;

// nullopt when the text is not a JSON object; the empty text is the empty object.
std::optional<Json> ParseBodyObject(std::string_view body);

// A body the reader refused only for numbers beyond the range of a double (1e400): the object with
// each such number as the text kBeyondRange, so a function can say which member it was. nullopt
// when the text is not a JSON object that way either.
inline constexpr std::string_view kBeyondRange{"\0beyond range", 13};
std::optional<Json> ParseBodyObjectBeyondRange(std::string_view body);
bool IsBeyondRange(const Json& value);

}  // namespace orv::server::http
