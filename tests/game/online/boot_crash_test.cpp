// A boot whose network stalls keeps its saves held; a crash then must not cost the guest its
// account: the server rotates the refresh token at each boot, and a token it already replaced
// revokes the whole sign-in.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/http.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/prefs.h"
#include "game/online/auth_controller.h"
#include "services/auth/auth_service.h"
#include "tests/server/test_server.h"
#include "tests/support/fault_relay.h"
#include "tests/support/temp_dir.h"

namespace orv::online {
namespace {

using server::testing::LogCapture;
using server::testing::TestServer;

class BootCrash : public ::testing::Test {
 protected:
  BootCrash() { log::SetEnabled(true); }

  // One start of the client over the store file: the boot's saves stay held (as while the
  // boot waits for a server time that does not come) until the process ends. With `time_first`
  // the boot asks the server's time first and holds its saves until an answer comes.
  struct Boot {
    Boot(const std::string& path, const std::string& base, HttpClient& http, bool time_first = false) {
      store = SqlitePreferenceStore::Open(path);
      if (time_first) {
        auto fetched = time_fetched;
        store->KeepHeldWhile([fetched] { return !*fetched; });
        http.Get(base + "/time", {}, {}, [fetched](HttpResponse r) { *fetched = r.answered && r.status == 200; });
      } else {
        store->KeepHeldWhile([] { return true; });
      }
      service = std::make_unique<auth::ServerAuthService>(auth::ServerAuthOptions{base}, http, *store);
      auth = std::make_unique<AuthController>(service.get(), AuthController::CloudBinding{});
    }
    // A kill: no orderly shutdown, what was held is gone.
    void Kill() {
      auth.reset();
      service.reset();
      store->Abandon();
      store.reset();
    }
    std::shared_ptr<bool> time_fetched = std::make_shared<bool>(false);
    std::unique_ptr<SqlitePreferenceStore> store;
    std::unique_ptr<auth::ServerAuthService> service;
    std::unique_ptr<AuthController> auth;
  };

  bool Settle(Boot& b) {
    b.auth->Init();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!b.auth->IsAuthSettled() || http.pending() > 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      PumpMainThread();
      t += 0.05;
      b.auth->Tick(t);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  LogCapture logs;
  TestServer server;
  HttpClient http;
  test::TempDir dir;
  double t = 1;
};

TEST_F(BootCrash, TwoCrashesDuringAStalledBootKeepTheGuestAccount) {
  const std::string path = dir.File("prefs.db");
  std::string uid;
  {
    // The first start makes the guest; it ends in order, so its sign-in is on disk.
    Boot first(path, server.base_url(), http);
    ASSERT_TRUE(Settle(first));
    uid = first.auth->Uid();
    ASSERT_FALSE(uid.empty());
    first.auth.reset();
    first.service.reset();
  }
  for (int crash = 0; crash < 2; ++crash) {
    SCOPED_TRACE(crash);
    Boot b(path, server.base_url(), http);
    ASSERT_TRUE(Settle(b));
    EXPECT_EQ(b.auth->Uid(), uid);
    b.Kill();
  }
  Boot third(path, server.base_url(), http);
  ASSERT_TRUE(Settle(third));
  EXPECT_EQ(third.auth->Uid(), uid) << "the third start signs in as the same guest";
  EXPECT_TRUE(third.auth->IsAnonymous());
}

// The same through a relay that cuts every request for the server's time: the boot never gets
// its time, so its saves stay held, and only the sign-in's token reaches the disk before a kill.
TEST_F(BootCrash, TwoCrashesDuringABootWhoseTimeFailsKeepTheGuestAccount) {
  testing::FaultRelay relay(server.port(), "/time");
  const std::string path = dir.File("prefs.db");
  std::string uid;
  {
    Boot first(path, relay.base_url(), http, true);
    ASSERT_TRUE(Settle(first));
    uid = first.auth->Uid();
    ASSERT_FALSE(uid.empty());
    EXPECT_FALSE(*first.time_fetched);
    first.auth.reset();
    first.service.reset();
  }
  for (int crash = 0; crash < 2; ++crash) {
    SCOPED_TRACE(crash);
    Boot b(path, relay.base_url(), http, true);
    ASSERT_TRUE(Settle(b));
    EXPECT_EQ(b.auth->Uid(), uid);
    EXPECT_FALSE(*b.time_fetched) << "the boot is still held when it is killed";
    b.Kill();
  }
  Boot third(path, relay.base_url(), http, true);
  ASSERT_TRUE(Settle(third));
  EXPECT_EQ(third.auth->Uid(), uid) << "the third start signs in as the same guest";
  EXPECT_TRUE(third.auth->IsAnonymous());
  EXPECT_EQ(relay.cut(), 4) << "every start asked for the time and was cut";
  EXPECT_GT(relay.relayed(), 0);
}

}  // namespace
}  // namespace orv::online
