/*
 * Turns the body of a time answer into either a response with ok set or an error text, checking in
 * turn for valid JSON, null, an object with readable members, and a positive time.
 */
#include "game/shell/server_time_answer.h"

#include <stdexcept>

#include "engine/platform/json_record.h"

namespace orv {

ServerTimeAnswer ParseServerTimeAnswer(std::string_view body) {
  ServerTimeAnswer out;
  const char* const kInvalid = "Failed to parse server time response - response is null or invalid";
  auto j = ParseJson(body);
  if (!j) {
    out.error = "Error parsing server time response: not valid JSON\nResponse: " + std::string(body);
    return out;
  }
  if (j->is_null()) {
    out.error = kInvalid;
    return out;
  }
  try {
    // A body such as [1] is valid JSON but has no members to read; the catch below reports it
    // together with the body.
    if (!j->is_object()) throw std::runtime_error("the answer is not a JSON object");
    ReadMember(*j, "unixtime", out.response.unixtime);
    ReadMember(*j, "countryCode", out.response.countryCode);
  } catch (const std::exception& e) {
    out.error = std::string("Error parsing server time response: ") + e.what() + "\nResponse: " + std::string(body);
    return out;
  }
  // Zero is no answer; a time before 1970 is no clock at all.
  if (out.response.unixtime <= 0) {
    out.error = kInvalid;
    return out;
  }
  out.ok = true;
  return out;
}

}  // namespace orv
