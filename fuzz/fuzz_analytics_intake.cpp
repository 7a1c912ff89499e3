// Analytics batches: the intake, which copies events sent as their list holds them straight from
// the body, comes to the batch it writes out token by token (list, count, refusal and its
// reason); its bodies are JSON exactly when nlohmann's reader says so; and a list it keeps is
// JSON that reads back to as many events.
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
  ORV_FUZZ_CHECK(got.not_json == !nlohmann::json::accept(body));
  if (got.error.empty()) {
    const auto list = nlohmann::json::parse(got.events_json, nullptr, false);
    ORV_FUZZ_CHECK(list.is_array() && list.size() == got.count);
  }
  return 0;
}
