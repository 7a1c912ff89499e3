// Request bodies: the body reader, which copies long plain strings past the JSON reader, gives
// exactly what the JSON reader gives for the same text, or both refuse it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/json_record.h"
#include "fuzz/fuzz_check.h"
#include "server/http/body_json.h"

namespace {
std::string Dump(const orv::Json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto got = orv::server::http::ParseBodyObject(body);
  if (body.empty()) {
    ORV_FUZZ_CHECK(got.has_value() && got->is_object() && got->empty());
    return 0;
  }
  auto want = orv::ParseJson(body);
  if (want && !want->is_object()) want.reset();
  ORV_FUZZ_CHECK(got.has_value() == want.has_value());
  // The serialised form as well: equality of ordered objects ignores nothing, but a dump shows
  // member order and number kinds in a failure report.
  if (got) ORV_FUZZ_CHECK(*got == *want && Dump(*got) == Dump(*want));
  return 0;
}
