// Analytics batches: the intake, which copies events sent as their list holds them straight from
// the body, comes to the batch it writes out token by token (list, count, refusal and its
// reason); what it calls no JSON object nlohmann's reader does not read as one, what it keeps
// that reader does; and a list it keeps is JSON that reads back to as many events.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "server/analytics/analytics_intake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orv::server::AnalyticsBatch;
  using orv::server::AnalyticsIntake;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const AnalyticsBatch got = AnalyticsIntake::Read(body);
  const AnalyticsBatch want = AnalyticsIntake::ReadWrittenOut(body);
  ORV_FUZZ_CHECK(got.events_json == want.events_json);
  ORV_FUZZ_CHECK(got.count == want.count);
  ORV_FUZZ_CHECK(got.error == want.error);
  ORV_FUZZ_CHECK(got.not_json == want.not_json && got.too_large == want.too_large);
  // It stops at the first event it refuses, so a refused body may be no JSON further on; one
  // told to be no JSON object is none, and one it keeps is one. (nlohmann's reader ends its
  // input at a NUL byte, which the intake reads as any other: those bodies are left out here.)
  if (body.find('\0') == std::string_view::npos) {
    const auto whole = nlohmann::json::parse(body, nullptr, false);
    const bool object = !whole.is_discarded() && whole.is_object();
    ORV_FUZZ_CHECK(!(got.not_json && object));
    ORV_FUZZ_CHECK(!got.error.empty() || object);
  }
  if (got.error.empty()) {
    const auto list = nlohmann::json::parse(got.events_json, nullptr, false);
    ORV_FUZZ_CHECK(list.is_array() && list.size() == got.count);
  }
  return 0;
}
