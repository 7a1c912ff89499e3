#pragma once
// The real server (in-process, loopback) over a schedule file the suite writes, id tokens that
// outlive the suite's clock, the shipped store products with a receipt key of the suite's own, and
// the test's clock an hour into a Tuesday.
#include <fstream>
#include <string>

#include "tests/server/test_server.h"

namespace orv::server::testing {

inline constexpr std::int64_t kEventTestTuesday = 1800316800;  // 2027-01-19 00:00 UTC

class EventApiTest : public ::testing::Test {
 protected:
  explicit EventApiTest(const char* schedule)
      : server_([this, schedule](ServerSettings& s) {
          const std::string path = dir_.File("events.json");
          std::ofstream(path) << schedule;
          s.events_file = path;
          s.id_token_ttl_seconds = 60LL * 86400;
          s.store_receipt_key = receipt_key_;
          s.products_file = std::string(ORV_SOURCE_DIR) + "/assets/store/products.json";
        }) {
    server_.SetNowMs((kEventTestTuesday + 3600) * 1000);
  }

  Answer Call(const std::string& fn, const Json& body, const TestServer::Session& s) {
    return server_.Post("/functions/" + fn, body, s.id_token);
  }
  Answer Call(const std::string& fn, const std::string& raw, const TestServer::Session& s) {
    return server_.Post("/functions/" + fn, raw, s.id_token);
  }

  Bytes receipt_key_ = codec::RandomBytes(32);  // before the server, which reads it
  TempDir dir_;
  TestServer server_;
};

}  // namespace orv::server::testing
