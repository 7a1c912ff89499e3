// Purchases from the buy button to the grant, against the real server on loopback: the stand-in
// store takes the payment, the server verifies the receipt and only then the game grants, once,
// across kills, a second device and a second install; every way a purchase ends clears the
// in-flight flag.
#include <gtest/gtest.h>

#include "../state/state_fixture.h"
#include "engine/platform/http.h"
#include "engine/platform/main_thread.h"
#include "game/analytics/tracking_controller.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/monetisation/purchase_controller.h"
#include "game/monetisation/store_hooks.h"
#include "game/online/functions_client.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/supernova/exotic/exotic_system.h"
#include "game/supernova/supernova_system.h"
#include "services/store/stand_in_store.h"
#include "tests/server/test_server.h"
#include "tests/support/flush_snapshots.h"
#include "game/monetisation/monetisation_saved_keys.h"

namespace orv {
namespace {

using server::testing::TestServer;
using store::StandInLedger;
using store::StandInStore;

// One install of the game: its store's view of the shared ledger, its server client and its
// purchase controller (the player state is the test's current preference store).
struct Install {
  Install(TestServer& server, HttpClient& http, const TestServer::Session& session, const Bytes& store_key,
          std::shared_ptr<StandInLedger> ledger, int port = 0) {
    online::FunctionEndpoints ep;
    const std::string base = port ? "http://127.0.0.1:" + std::to_string(port) : server.base_url();
    ep.primary_template = base + "/functions/{name}";
    ep.alternate_base = base + "/functions";
    functions = std::make_unique<online::FunctionsClient>(
        ep, [token = session.id_token](bool, std::function<void(std::optional<std::string>)> cb) { cb(token); },
        [&http](HttpRequest r, HttpCallback cb) { http.Start(std::move(r), std::move(cb)); });
    verifier = std::make_unique<ServerReceiptVerifier>(*functions);
    store = std::make_unique<StandInStore>(*store::ProductCatalogue::Load(ORV_SOURCE_DIR "/assets/store/products.json"),
                                           "USD", store_key, std::move(ledger), [] { return std::int64_t{5}; });
    store->SetConfirmer([this](const store::StoreProduct& p, std::function<void(bool)> answer) {
      confirmations.push_back(p.id);
      if (confirm) answer(*confirm);
      else pending = std::move(answer);
    });
    controller = std::make_unique<PurchaseController>(*store, *verifier, [uid = session.uid] { return uid; });
    controller->Start();
  }

  std::unique_ptr<online::FunctionsClient> functions;
  std::unique_ptr<ServerReceiptVerifier> verifier;
  std::unique_ptr<StandInStore> store;
  std::unique_ptr<PurchaseController> controller;
  std::optional<bool> confirm = true;
  std::function<void(bool)> pending;
  std::vector<std::string> confirmations;
};

class PurchasesContract : public test::StateTest {
 protected:
  Bytes key = codec::RandomBytes(32);
  TestServer server{[this](server::ServerSettings& s) {
    s.store_receipt_key = key;
    s.products_file = ORV_SOURCE_DIR "/assets/store/products.json";
  }};
  HttpClient http;
  TestServer::Session player = server.Anonymous();
  std::shared_ptr<StandInLedger> ledger = std::make_shared<StandInLedger>();
  std::vector<std::string> completed;
  std::vector<std::pair<std::string, PurchaseFailure>> failures;
  std::vector<ScopedConnection> listening;

  void SetUp() override {
    StateTest::SetUp();
    NoAdsPricing::ResetForTests();
    listening.push_back(StoreEvents::PurchaseCompleted.Connect([this](std::string p) { completed.push_back(p); }));
    listening.push_back(PurchaseController::PurchaseFailed.Connect(
        [this](std::string p, PurchaseFailure f) { failures.emplace_back(p, f); }));
  }
  void TearDown() override {
    NoAdsPricing::ResetForTests();
    StateTest::TearDown();
  }
  std::unique_ptr<Install> NewInstall(int port = 0) {
    return std::make_unique<Install>(server, http, player, key, ledger, port);
  }
  // A fresh device: empty preference store, the same store account.
  void WipeDevice() {
    PlayerData::DropCache();
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  static bool Until(const std::function<bool()>& done) { return PumpMainThreadUntil(done, 20); }
  bool Settles(Install& i) {
    return Until([&] { return !i.controller->InFlight(); });
  }
};

TEST_F(PurchasesContract, ABoughtProductIsGrantedOnceAfterTheServersVerification) {
  auto i = NewInstall();
  EXPECT_EQ(StoreFront::Price("brasko.gem1")->price, "$0.99");
  EXPECT_EQ(StoreFront::Price("brasko.gem1")->currency, "USD");
  int tracked = 0;
  ScopedConnection t = TrackingController::PurchaseCompleted.Connect(
      [&](std::string p, std::string cur, double price, std::string tid) {
        ++tracked;
        EXPECT_EQ(p, "brasko.gem1");
        EXPECT_EQ(cur, "USD");
        EXPECT_DOUBLE_EQ(price, 0.99);
        EXPECT_FALSE(tid.empty());
      });
  ASSERT_TRUE(i->controller->OnPurchaseClicked("brasko.gem1"));
  EXPECT_EQ(PlayerData::Gems(), 0) << "nothing before the server's answer";
  ASSERT_TRUE(Settles(*i));
  EXPECT_EQ(PlayerData::Gems(), 100);
  EXPECT_EQ(completed, std::vector<std::string>{"brasko.gem1"});
  EXPECT_EQ(tracked, 1);
  EXPECT_TRUE(i->store->Unfinished().empty());
  // The grant and its note were flushed together, and the server hears of the finish.
  EXPECT_TRUE(Until([&] {
    const auto rows = server.server().purchases();
    return rows && Prefs().GetString(MonetisationSavedKeys::kStoreGranted).find("FinishOwed\":[]") != std::string::npos;
  }));
}

TEST_F(PurchasesContract, AProductOfAnotherSubsystemIsGrantedThroughItsOwnGrantOnce) {
  int granted = 0;
  HookHandle own = ProductGrants::InstallGrant("brasko.asteroidgems1", [&] { ++granted; });
  ASSERT_TRUE(own.connected());
  EXPECT_FALSE(ProductGrants::InstallGrant("brasko.asteroidgems1", [] {}).connected()) << "one owner per product";
  auto i = NewInstall();
  EXPECT_EQ(StoreFront::Price("brasko.asteroidgems1")->price, "$0.99");
  ASSERT_TRUE(i->controller->OnPurchaseClicked("brasko.asteroidgems1"));
  EXPECT_EQ(granted, 0) << "nothing before the server's answer";
  ASSERT_TRUE(Settles(*i));
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(completed, std::vector<std::string>{"brasko.asteroidgems1"});
  EXPECT_TRUE(failures.empty());
  // The next start finds nothing open and grants nothing again.
  auto next = NewInstall();
  PumpMainThreadUntil([] { return false; }, 0.2);
  EXPECT_EQ(granted, 1);
  // Without its owner the product has nothing to grant here.
  own.Disconnect();
  EXPECT_FALSE(ProductGrants::Grant("brasko.asteroidgems1"));
}

TEST_F(PurchasesContract, TheDarkMatterExoticAndShardPacksAreGrantedOncePerVerifiedPurchase) {
  SupernovaSystem::ResetForTests();
  ExoticSystem::ResetForTests();
  auto i = NewInstall();
  const AttackKind weapon = ExoticSystem::CurrentWeapon();
  struct Case {
    const char* product;
    bool one_time;
    std::function<bool()> owned;
    std::int64_t shards;  // paid to this week's weapon by each purchase
  };
  const Case cases[] = {
      {"brasko.darkmatterpack", true, [] { return SupernovaSystem::OwnsPack(false); }, 0},
      {"brasko.epicdarkmatterpack", true, [] { return SupernovaSystem::OwnsPack(true); }, 0},
      {"brasko.exoticpack", true, [] { return ExoticSystem::OwnsPack(false); }, ExoticSystem::PackShards(false)},
      {"brasko.epicexoticpack", true, [] { return ExoticSystem::OwnsPack(true); }, ExoticSystem::PackShards(true)},
      {"brasko.exoticshards1", false, nullptr, 40000},
      {"brasko.exoticshards2", false, nullptr, 120000},
      {"brasko.exoticshards3", false, nullptr, 250000},
  };
  std::vector<std::string> bought;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    ASSERT_TRUE(StoreFront::Price(c.product)) << "in the catalogue";
    const std::int64_t shards = ExoticSystem::Shards(weapon);
    ASSERT_TRUE(i->controller->OnPurchaseClicked(c.product));
    if (c.owned) {
      EXPECT_FALSE(c.owned()) << "nothing before the server's answer";
    }
    ASSERT_TRUE(Settles(*i));
    bought.push_back(c.product);
    if (c.owned) {
      EXPECT_TRUE(c.owned());
    }
    EXPECT_EQ(ExoticSystem::Shards(weapon) - shards, c.shards);
    if (c.one_time) {
      EXPECT_FALSE(i->controller->OnPurchaseClicked(c.product)) << "owned: refused before payment";
      continue;
    }
    ASSERT_TRUE(i->controller->OnPurchaseClicked(c.product)) << "a consumable sells again";
    ASSERT_TRUE(Settles(*i));
    bought.push_back(c.product);
    EXPECT_EQ(ExoticSystem::Shards(weapon) - shards, 2 * c.shards);
  }
  EXPECT_EQ(completed, bought);
  EXPECT_DOUBLE_EQ(SupernovaSystem::PackMultiplier(), 6);
  EXPECT_DOUBLE_EQ(ExoticSystem::PackMultiplier(), 6);

  // A second install restores the four packs (their one-time shards once), not the shard packs.
  WipeDevice();
  auto second = NewInstall();
  std::optional<int> restored;
  second->controller->RestorePurchases([&](int n) { restored = n; });
  ASSERT_TRUE(Until([&] { return restored.has_value(); }));
  EXPECT_EQ(*restored, 4);
  for (const Case& c : cases)
    if (c.owned) {
      EXPECT_TRUE(c.owned()) << c.product;
    }
  EXPECT_EQ(ExoticSystem::Shards(weapon), ExoticSystem::PackShards(false) + ExoticSystem::PackShards(true));
  SupernovaSystem::ResetForTests();
  ExoticSystem::ResetForTests();
}

TEST_F(PurchasesContract, ThePremiumPassIsGrantedInThePurchasesOneFlushAndRestoredOnASecondInstall) {
  using progression::BattlePassSystem;
  BattlePassSystem::DropCache();
  auto owned = std::make_unique<test::FlushSnapshots>(*store_);
  test::FlushSnapshots* flushes = owned.get();
  SetPrefs(std::move(owned));
  std::optional<store::StoreTransaction> paid;
  ledger->changed = [&](const StandInLedger& l) {
    if (!paid && !l.open.empty()) paid = l.open.front();
  };

  auto i = NewInstall();
  ASSERT_TRUE(i->controller->OnPurchaseClicked("brasko.battlepass"));
  EXPECT_FALSE(BattlePassSystem::HasPremium()) << "nothing before the server's answer";
  ASSERT_TRUE(Settles(*i));
  ASSERT_TRUE(paid);
  EXPECT_TRUE(BattlePassSystem::HasPremium());
  EXPECT_EQ(completed, std::vector<std::string>{"brasko.battlepass"});
  EXPECT_FALSE(i->controller->OnPurchaseClicked("brasko.battlepass")) << "owned: refused before payment";
  EXPECT_EQ(i->confirmations, std::vector<std::string>{"brasko.battlepass"});

  // Every flush holds both the pass and the transaction's note, or neither.
  auto premium_in = [](const MemoryPreferenceStore& s) {
    return s.GetString(BattlePassSystem::kPrefsKey).find("\"HasPremium\":true") != std::string::npos;
  };
  auto noted_in = [&](const MemoryPreferenceStore& s) {
    return s.GetString(MonetisationSavedKeys::kStoreGranted).find(paid->transaction_id) != std::string::npos;
  };
  std::optional<MemoryPreferenceStore> granted;
  for (std::size_t f = 0; f < flushes->taken.size(); ++f) {
    const MemoryPreferenceStore& s = flushes->taken[f];
    EXPECT_EQ(premium_in(s), noted_in(s)) << "flush " << f;
    if (!granted && noted_in(s)) granted = s;
  }
  ASSERT_TRUE(granted);

  // Killed right after the grant's flush, before the store heard of it: the pass is kept and the
  // next start finishes the transaction without granting it again.
  i.reset();
  SetPrefs(std::make_unique<MemoryPreferenceStore>(*granted));
  PlayerData::DropCache();
  BattlePassSystem::DropCache();
  EXPECT_TRUE(BattlePassSystem::HasPremium());
  ledger->open.push_back(*paid);
  auto next = NewInstall();
  ASSERT_TRUE(Until([&] { return ledger->open.empty(); }));
  EXPECT_TRUE(BattlePassSystem::HasPremium());
  EXPECT_EQ(completed.size(), 1u);
  next.reset();

  // The pass is owned for good: a second install restores it, once, and not as a new purchase.
  WipeDevice();
  BattlePassSystem::DropCache();
  auto second = NewInstall();
  EXPECT_FALSE(BattlePassSystem::HasPremium());
  for (int expected : {1, 0}) {
    std::optional<int> restored;
    second->controller->RestorePurchases([&](int n) { restored = n; });
    ASSERT_TRUE(Until([&] { return restored.has_value(); }));
    EXPECT_EQ(*restored, expected);
    EXPECT_TRUE(BattlePassSystem::HasPremium());
  }
  EXPECT_EQ(completed.size(), 1u);
  BattlePassSystem::DropCache();
}

TEST_F(PurchasesContract, EveryWayAPurchaseEndsWithoutAGrantClearsTheInFlightFlag) {
  auto i = NewInstall();
  // Waiting for the confirmation: a second request is dropped.
  i->confirm.reset();
  ASSERT_TRUE(i->controller->OnPurchaseClicked("brasko.gem1"));
  EXPECT_TRUE(i->controller->InFlight());
  EXPECT_FALSE(i->controller->OnPurchaseClicked("brasko.gem2"));
  i->pending(false);  // cancelled
  EXPECT_FALSE(i->controller->InFlight());

  i->confirm = true;
  i->store->FailNextPurchase("card declined");
  ASSERT_TRUE(i->controller->OnPurchaseClicked("brasko.gem1"));
  EXPECT_FALSE(i->controller->InFlight());

  ASSERT_TRUE(i->controller->OnPurchaseClicked("brasko.gem2"));  // the flag was cleared: this one goes
  ASSERT_TRUE(Settles(*i));
  EXPECT_EQ(PlayerData::Gems(), 255);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].second, PurchaseFailure::Cancelled);
  EXPECT_EQ(failures[1].second, PurchaseFailure::Failed);
}

TEST_F(PurchasesContract, AnOwnedOneTimeProductIsRefusedBeforePayment) {
  auto i = NewInstall();
  ASSERT_TRUE(i->controller->OnPurchaseClicked("brasko.starterpack"));
  ASSERT_TRUE(Settles(*i));
  EXPECT_TRUE(PlayerData::HasPrestigeBoost2());
  EXPECT_EQ(PlayerData::Gems(), 150);
  EXPECT_FALSE(i->controller->OnPurchaseClicked("brasko.starterpack"));
  EXPECT_EQ(i->confirmations, std::vector<std::string>{"brasko.starterpack"}) << "never asked to pay again";
  ASSERT_FALSE(failures.empty());
  EXPECT_EQ(failures.back().second, PurchaseFailure::Owned);
}

TEST_F(PurchasesContract, TheNoAdsButtonBuysTheProductOfThePlayersBandAndAllThreeGrantNoAds) {
  NoAdsPricing::Configure(true, std::nullopt, std::nullopt, true, std::nullopt, "");
  NoAdsPricing::RecordAdLoaded(400);  // High
  auto i = NewInstall();
  ASSERT_TRUE(i->controller->OnPurchaseClicked("brasko.noads"));
  ASSERT_TRUE(Settles(*i));
  EXPECT_EQ(i->confirmations, std::vector<std::string>{"brasko.noads_high"});
  EXPECT_TRUE(PlayerData::HasNoAds());
}

TEST_F(PurchasesContract, APaymentWhoseGrantWasCutOffIsGrantedOnceAtTheNextStart) {
  {
    auto i = NewInstall();
    ASSERT_TRUE(i->controller->OnPurchaseClicked("brasko.gem3"));
    // Killed before the server answered: the answer finds nobody.
  }
  EXPECT_EQ(PlayerData::Gems(), 0);
  ASSERT_EQ(ledger->open.size(), 1u);
  const store::StoreTransaction paid = ledger->open[0];
  PumpMainThreadUntil([] { return false; }, 0.2);  // the abandoned answer lands and is ignored
  EXPECT_EQ(PlayerData::Gems(), 0);

  auto next = NewInstall();  // the next start takes it up
  ASSERT_TRUE(Until([&] { return ledger->open.empty(); }));
  EXPECT_EQ(PlayerData::Gems(), 520);

  // Killed after the grant's flush but before the store heard of it: finished, not granted again.
  ledger->open.push_back(paid);
  auto again = NewInstall();
  ASSERT_TRUE(Until([&] { return ledger->open.empty(); }));
  EXPECT_EQ(PlayerData::Gems(), 520);
  EXPECT_EQ(completed.size(), 1u);
}

TEST_F(PurchasesContract, AConsumableFinishedOnOneDeviceIsNotGrantedAgainOnAnother) {
  std::optional<store::StoreTransaction> paid;
  ledger->changed = [&](const StandInLedger& l) {
    if (!paid && !l.open.empty()) paid = l.open.front();
  };
  auto a = NewInstall();
  ASSERT_TRUE(a->controller->OnPurchaseClicked("brasko.gem1"));
  ASSERT_TRUE(Settles(*a));
  ASSERT_TRUE(paid);
  ASSERT_TRUE(Until([&] {
    const auto row = server.server().purchases()->Find(paid->transaction_id);
    return row && row->finished_ms != 0;
  }));
  EXPECT_EQ(PlayerData::Gems(), 100);

  // The same transaction handed to another device of the account.
  WipeDevice();
  ledger = std::make_shared<StandInLedger>();
  ledger->open.push_back(*paid);
  auto b = NewInstall();
  ASSERT_TRUE(Until([&] { return ledger->open.empty(); }));
  EXPECT_EQ(PlayerData::Gems(), 0);
  EXPECT_EQ(completed.size(), 1u);
}

TEST_F(PurchasesContract, RestoringOnASecondInstallGrantsOneTimeProductsOnce) {
  {
    auto i = NewInstall();
    for (const char* p : {"brasko.noads", "brasko.starterpack", "brasko.gem1"}) {
      ASSERT_TRUE(i->controller->OnPurchaseClicked(p)) << p;
      ASSERT_TRUE(Settles(*i)) << p;
    }
    EXPECT_EQ(PlayerData::Gems(), 250);
  }
  WipeDevice();
  auto second = NewInstall();
  EXPECT_FALSE(PlayerData::HasNoAds());
  std::optional<int> restored;
  second->controller->RestorePurchases([&](int n) { restored = n; });
  ASSERT_TRUE(Until([&] { return restored.has_value(); }));
  EXPECT_EQ(*restored, 2);
  EXPECT_TRUE(PlayerData::HasNoAds());
  EXPECT_TRUE(PlayerData::HasPrestigeBoost2());
  EXPECT_EQ(PlayerData::Gems(), 150) << "the one-time bonus, not the consumable gems";
  EXPECT_TRUE(completed.size() == 3u) << "a restore is not a new purchase";

  restored.reset();
  second->controller->RestorePurchases([&](int n) { restored = n; });
  ASSERT_TRUE(Until([&] { return restored.has_value(); }));
  EXPECT_EQ(*restored, 0);
  EXPECT_EQ(PlayerData::Gems(), 150);
}

TEST_F(PurchasesContract, AReceiptTheServerRefusesIsNeverGranted) {
  // A store that signs with a key the server does not hold: every receipt reads as forged.
  const Bytes real_key = key;
  key = codec::RandomBytes(32);
  auto i = NewInstall();
  key = real_key;
  ASSERT_TRUE(i->controller->OnPurchaseClicked("brasko.gem6"));
  ASSERT_TRUE(Settles(*i));
  EXPECT_EQ(PlayerData::Gems(), 0);
  EXPECT_TRUE(completed.empty());
  EXPECT_TRUE(i->store->Unfinished().empty()) << "a refused receipt is not offered again";
  ASSERT_FALSE(failures.empty());
  EXPECT_EQ(failures.back().second, PurchaseFailure::Refused);
}

TEST_F(PurchasesContract, AServerOutOfReachLeavesThePaymentOpenForTheNextStart) {
  {
    auto i = NewInstall(1);  // nothing listens on port 1
    ASSERT_TRUE(i->controller->OnPurchaseClicked("brasko.gem1"));
    ASSERT_TRUE(Settles(*i));
    EXPECT_EQ(PlayerData::Gems(), 0);
    EXPECT_EQ(i->store->Unfinished().size(), 1u);
    EXPECT_EQ(failures.back().second, PurchaseFailure::Pending);
  }
  auto i = NewInstall();
  ASSERT_TRUE(Until([&] { return ledger->open.empty(); }));
  EXPECT_EQ(PlayerData::Gems(), 100);
}

}  // namespace
}  // namespace orv
