// Purchases from the buy button to the grant, against the real server on loopback: the stand-in
// store takes the payment, the server verifies the receipt and only then the game grants, once,
// across kills, a second device and a second install; every way a purchase ends clears the
// in-flight flag.
#include <gtest/gtest.h>

#include <set>

#include "../state/state_fixture.h"
#include "engine/platform/http.h"
#include "engine/platform/main_thread.h"
#include "game/analytics/tracking_controller.h"
#include "game/drones/drone_mining_save.h"
#include "game/drones/drone_omnium.h"
#include "game/events/asteroid/screens/asteroid_demo.h"
#include "game/events/asteroid/screens/asteroid_screens.h"
#include "game/events/dyson/screens/dyson_popups_demo.h"
#include "game/events/exoplanet/screens/exoplanet_popups_demo.h"
#include "game/events/solar/screens/solar_demo.h"
#include "tests/game/monetisation/events_between_windows.h"
#include "game/seams/product_grants.h"
#include "game/localization/localization.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/state/local_save.h"
#include "game/monetisation/purchase_controller.h"
#include "game/online/functions_client.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/prestige_system.h"
#include "game/satellites/satellite_save.h"
#include "game/satellites/satellite_system.h"
#include "game/state/balance.h"
#include "game/seams/store_hooks.h"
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
    InstallOwners();
  }
  void TearDown() override {
    owners.clear();
    NoAdsPricing::ResetForTests();
    StateTest::TearDown();
  }
  // The features' product owners, installed as their feature entries install them (the shop's own
  // products are owned by the shop for the process).
  void InstallOwners() {
    owners.push_back(SupernovaSystem::InstallProductGrants());
    owners.push_back(ExoticSystem::InstallProductGrants());
    owners.push_back(PrestigeSystem::InstallProductGrants());
    owners.push_back(satellites::SatelliteSystem::InstallProductGrants());
    owners.push_back(drones::DroneOmnium::InstallProductGrants());
    HookHandles pass;
    pass += progression::BattlePassSystem::InstallProductGrant();
    owners.push_back(std::move(pass));
  }
  std::vector<HookHandles> owners;
  std::unique_ptr<Install> NewInstall(int port = 0) {
    return std::make_unique<Install>(server, http, player, key, ledger, port);
  }
  // A fresh device: empty preference store, the same store account.
  void WipeDevice() {
    PlayerData::DropCache();
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  // A fresh device with every feature's record read again from it.
  void FreshDevice() {
    WipeDevice();
    NoAdsPricing::ResetForTests();
    SupernovaSystem::ResetForTests();
    ExoticSystem::ResetForTests();
    progression::BattlePassSystem::DropCache();
    satellites::SatelliteSystem::Reset();
    satellites::SatelliteSave::DropCache();
    drones::DroneMiningSave::DropCache();
  }
  // The configurations the owners that refuse without one read.
  void Configure() {
    satellites::SatelliteConfigData data;
    data.SmallPackCurrency = 310;
    data.MediumPackCurrency = 760;
    data.LargePackCurrency = 1510;
    data.SatelliteOffer = {1000, 2, 0};
    data.LargeSatelliteOffer = {3000, 3, 1500};
    satellites::SatelliteSystem::SetConfig(std::make_shared<const satellites::SatelliteConfig>(data));
    drones::DroneOmnium::SetConfig(std::make_shared<const drones::DroneMiningConfig>(mining));
  }
  void Unconfigure() {
    satellites::SatelliteSystem::SetConfig(nullptr);
    drones::DroneOmnium::SetConfig(nullptr);
  }
  // Kept while the test runs: the transaction the store opened first.
  std::optional<store::StoreTransaction> WatchPaid() {
    paid.reset();
    ledger->changed = [this](const StandInLedger& l) {
      if (!paid && !l.open.empty()) paid = l.open.front();
    };
    return paid;
  }
  static void Idle() { PumpMainThreadUntil([] { return false; }, 0.3); }
  std::optional<store::StoreTransaction> paid;
  drones::DroneMiningConfig mining;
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
  HookHandle own = ProductGrants::InstallGrant("brasko.asteroidgems1", [&] {
    ++granted;
    return true;
  });
  ASSERT_TRUE(own.connected());
  EXPECT_FALSE(ProductGrants::InstallGrant("brasko.asteroidgems1", [] { return true; }).connected()) << "one owner per product";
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

// A replaced save (a cloud restore) may hold another band or lock: the no-ads offers are told
// while the purchase controller lives.
TEST_F(PurchasesContract, AReplacedSaveTellsTheNoAdsOffersAgain) {
  int changed = 0;
  ScopedConnection counting = NoAdsPricing::Changed.Connect([&] { ++changed; });
  {
    auto i = NewInstall();
    LocalSave::Replaced.Emit();
    EXPECT_EQ(changed, 1);
  }
  LocalSave::Replaced.Emit();
  EXPECT_EQ(changed, 1) << "no controller, no listener";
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

// Every product of the catalogue, bought on a fresh device, is granted once by its owner: the
// effect it shows comes once, and neither the transaction offered again by the store nor a
// restore grants it a second time.
TEST_F(PurchasesContract, EveryCatalogueProductIsGrantedOnceByItsOwner) {
  using satellites::SatelliteSystem;
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  Balance::ResetToDefaults();
  Configure();
  std::unique_ptr<events::AsteroidDemo> demo;
  auto asteroid_gems = [&] { return demo->event().run().gems.Balance(); };
  // The Dyson event outside its run: a bundle pays its main gems at once, a warp is carried.
  std::unique_ptr<events::DysonPopupsDemo> dyson;
  auto dyson_gems = [&] { return dyson->Gems(); };
  auto dyson_carried = [&] { return dyson->event().state().CarriedGrantCount(); };
  // The solar event while its window runs: a bundle is owned by the window's run, a pack pays its
  // solar gems into it.
  std::unique_ptr<events::SolarDemo> solar;
  auto solar_owns = [&](bool b) { return [&solar, b] { return std::int64_t{solar->economy().shop.OwnsBundle(b)}; }; };
  auto solar_gems = [&] { return solar->economy().gems.Balance(); };
  const events::SolarEventConfig solar_config = events::LoadSolarConfig(Loc::AssetDir());
  // The exoplanet event outside its run, as the Dyson one.
  std::unique_ptr<events::ExoplanetPopupsDemo> exoplanet;
  auto exoplanet_gems = [&] { return exoplanet->Gems(); };
  auto exoplanet_carried = [&] { return exoplanet->event().state().CarriedGrantCount(); };
  // The gates and terraform events between two windows: a bundle pays its main gems at once, the
  // rest of every product waits in the record for the next run.
  std::unique_ptr<test::EventsBetweenWindows> between;
  auto gates_carried = [&] { return between->GatesCarried(); };
  auto terraform_carried = [&] { return between->TerraformCarried(); };
  std::int64_t bundle_a = 0, bundle_b = 0, pack[3] = {};
  {
    events::AsteroidDemo probe({});
    const events::AsteroidShop& shop = probe.event().run().shop;
    bundle_a = shop.Bundle(false)->AsteroidGems;
    bundle_b = shop.Bundle(true)->AsteroidGems;
    pack[0] = shop.Pack(events::AsteroidShop::kPackSmall)->AsteroidGems;
    pack[1] = shop.Pack(events::AsteroidShop::kPackMedium)->AsteroidGems;
    pack[2] = shop.Pack(events::AsteroidShop::kPackLarge)->AsteroidGems;
  }
  auto flag = [](bool (*f)()) { return [f] { return std::int64_t{f()}; }; };
  auto gems = [] { return PlayerData::Gems(); };
  auto chests = [] { return std::int64_t{PlayerData::PendingChestCount()}; };
  auto sat_currency = [] { return SatelliteSystem::Currency(); };
  auto shards = [] { return ExoticSystem::Shards(ExoticSystem::CurrentWeapon()); };
  struct Case {
    const char* product;
    std::function<std::int64_t()> seen;  // the effect the player sees
    std::int64_t once;                   // what one grant adds to it
    bool asteroid = false;               // sold by the asteroid event's shop
    bool dyson = false;                  // sold by the Dyson event's shop
    bool solar = false;                  // sold by the solar event's shop
  };
  const Case cases[] = {
      {events::SolarShop::kBundleA, solar_owns(false), 1, false, false, true},
      {events::SolarShop::kBundleB, solar_owns(true), 1, false, false, true},
      {events::SolarShop::kPacks[0], solar_gems, solar_config->PackSmall.SolarGems, false, false, true},
      {events::SolarShop::kPacks[1], solar_gems, solar_config->PackMedium.SolarGems, false, false, true},
      {events::SolarShop::kPacks[2], solar_gems, solar_config->PackLarge.SolarGems, false, false, true},
      {"brasko.lifetimeboost", flag(&PlayerData::HasLifetimeCreditBoost), 1},
      {"brasko.noads", flag(&PlayerData::HasNoAds), 1},
      {"brasko.noads_low", flag(&PlayerData::HasNoAds), 1},
      {"brasko.noads_high", flag(&PlayerData::HasNoAds), 1},
      {"brasko.gem1", gems, 100},
      {"brasko.gem2", gems, 255},
      {"brasko.gem3", gems, 520},
      {"brasko.gem4", gems, 1100},
      {"brasko.gem5", gems, 2700},
      {"brasko.gem6", gems, 5500},
      {"brasko.smallchestoffer", chests, 1},
      {"brasko.largechestoffer", chests, 3},
      {"brasko.tournamentoffer", chests, 7},
      {"brasko.tournamentoffer2", chests, 17},
      {"brasko.tournamentoffer3", chests, 35},
      {"brasko.droneminingoffer", [] { return std::int64_t{drones::DroneOmnium::Count()}; }, mining.SmallOfferOmnium},
      {"brasko.largedroneminingoffer", [] { return std::int64_t{drones::DroneOmnium::Count()}; }, mining.LargeOfferOmnium},
      {"brasko.satelliteoffer", sat_currency, 1000},
      {"brasko.largesatelliteoffer", gems, 1500},
      {"brasko.battlepass", flag(&progression::BattlePassSystem::HasPremium), 1},
      {"brasko.starterpack", gems, 150},
      {"brasko.epicpack", gems, 750},
      {"brasko.darkmatterpack", [] { return std::int64_t{SupernovaSystem::OwnsPack(false)}; }, 1},
      {"brasko.epicdarkmatterpack", [] { return std::int64_t{SupernovaSystem::OwnsPack(true)}; }, 1},
      {"brasko.exoticpack", shards, ExoticSystem::PackShards(false)},
      {"brasko.epicexoticpack", shards, ExoticSystem::PackShards(true)},
      {"brasko.exoticshards1", shards, 40000},
      {"brasko.exoticshards2", shards, 120000},
      {"brasko.exoticshards3", shards, 250000},
      {"brasko.satellitepacksmall", sat_currency, 310},
      {"brasko.satellitepackmedium", sat_currency, 760},
      {"brasko.satellitepacklarge", sat_currency, 1510},
      {events::AsteroidShop::kBundleA, asteroid_gems, bundle_a, true},
      {events::AsteroidShop::kBundleB, asteroid_gems, bundle_b, true},
      {events::AsteroidShop::kPackSmall, asteroid_gems, pack[0], true},
      {events::AsteroidShop::kPackMedium, asteroid_gems, pack[1], true},
      {events::AsteroidShop::kPackLarge, asteroid_gems, pack[2], true},
      {events::DysonShop::kBundleA, dyson_gems, 100, false, true},
      {events::DysonShop::kBundleB, dyson_gems, 700, false, true},
      {events::DysonShop::kWarpSmall, dyson_carried, 1, false, true},
      {events::DysonShop::kWarpMedium, dyson_carried, 1, false, true},
      {events::DysonShop::kWarpLarge, dyson_carried, 1, false, true},
      {events::ExoplanetShop::kBundleA, exoplanet_gems, 100},
      {events::ExoplanetShop::kBundleB, exoplanet_gems, 700},
      {events::ExoplanetShop::kWarpSmall, exoplanet_carried, 1},
      {events::ExoplanetShop::kWarpMedium, exoplanet_carried, 1},
      {events::ExoplanetShop::kWarpLarge, exoplanet_carried, 1},
      {"brasko.gatesoffer", gems, 100},
      {"brasko.deluxegatesoffer", gems, 700},
      {"brasko.gatestokens1", gates_carried, 1},
      {"brasko.gatestokens2", gates_carried, 1},
      {"brasko.gatestokens3", gates_carried, 1},
      {"brasko.terraformoffer", gems, 100},
      {"brasko.deluxeterraformoffer", gems, 700},
      {"brasko.terraformgems1", terraform_carried, 1},
      {"brasko.terraformgems2", terraform_carried, 1},
      {"brasko.terraformgems3", terraform_carried, 1},
  };

  // The table is the catalogue: a product added to it without its case fails here.
  const auto catalogue = store::ProductCatalogue::Load(ORV_SOURCE_DIR "/assets/store/products.json");
  ASSERT_TRUE(catalogue);
  std::set<std::string> listed, covered;
  for (const auto& p : catalogue->products()) listed.insert(p.id);
  for (const Case& c : cases) covered.insert(c.product);
  EXPECT_EQ(covered, listed);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    FreshDevice();
    Configure();
    HookHandles asteroid;
    if (c.asteroid) {
      demo = std::make_unique<events::AsteroidDemo>(events::AsteroidDemo::Options{});
      asteroid = events::AsteroidScreens::InstallProductGrants(demo->event());
    }
    if (c.dyson) {
      dyson = std::make_unique<events::DysonPopupsDemo>(events::DysonPopupsDemo::Options{.join = false});
      asteroid = events::DysonEvent::InstallProductGrants(dyson->event());
    }
    // Sold by the exoplanet, gates or terraform event's store.
    if (events::ExoplanetShop::kProducts.Has(c.product)) {
      exoplanet = std::make_unique<events::ExoplanetPopupsDemo>(events::ExoplanetPopupsDemo::Options{.join = false});
      asteroid = events::ExoplanetEvent::InstallProductGrants(exoplanet->event());
    }
    if (test::EventsBetweenWindows::Sells(c.product)) {
      between = std::make_unique<test::EventsBetweenWindows>();
      asteroid = between->InstallProductGrants();
    }
    if (c.solar) {
      solar = std::make_unique<events::SolarDemo>(events::SolarDemo::Options{.own_rank = 0, .inside = false});
      // As the event's maker installs them.
      for (const char* id : {events::SolarShop::kBundleA, events::SolarShop::kBundleB, events::SolarShop::kPacks[0],
                             events::SolarShop::kPacks[1], events::SolarShop::kPacks[2]})
        asteroid += ProductGrants::InstallGrant(id, [&solar, product = std::string(id)] {
          return solar->economy().shop.Grant(product);
        });
    }
    completed.clear();
    ledger = std::make_shared<StandInLedger>();  // an account of its own: a restore brings only this one
    auto i = NewInstall();
    WatchPaid();
    const std::int64_t before = c.seen();
    ASSERT_TRUE(i->controller->OnPurchaseClicked(c.product));
    ASSERT_TRUE(Settles(*i));
    EXPECT_EQ(i->confirmations, std::vector<std::string>{c.product}) << "this very product was paid";
    EXPECT_EQ(c.seen() - before, c.once);
    EXPECT_EQ(completed, std::vector<std::string>{c.product});
    EXPECT_TRUE(i->store->Unfinished().empty());
    ASSERT_TRUE(paid);
    EXPECT_TRUE(i->controller->WasGranted(paid->transaction_id));

    // Offered again by the store (a kill before it heard of the finish), resumed and restored:
    // nothing more.
    ledger->open.push_back(*paid);
    i->controller->ResumeUnfinished();
    ASSERT_TRUE(Until([&] { return ledger->open.empty(); }));
    std::optional<int> restored;
    i->controller->RestorePurchases([&](int n) { restored = n; });
    ASSERT_TRUE(Until([&] { return restored.has_value(); }));
    EXPECT_EQ(*restored, 0);
    EXPECT_EQ(c.seen() - before, c.once);
    EXPECT_EQ(completed.size(), 1u);
    i.reset();
    asteroid.Clear();
    demo.reset();
    dyson.reset();
    solar.reset();
    exoplanet.reset();
    between.reset();
  }
  Unconfigure();
}

// A paid product whose owner is not there (the scene that owns it is not built, or went while the
// server answered) is not granted, not noted, not finished and not announced: it stays open and
// is granted exactly once when its owner installs.
TEST_F(PurchasesContract, APurchaseWhoseOwnerIsAbsentWaitsAndIsGrantedOnceWhenTheOwnerComes) {
  Configure();
  struct Case {
    const char* product;
    std::function<std::int64_t()> seen;
    std::int64_t once;
  };
  const Case cases[] = {
      {"brasko.battlepass", [] { return std::int64_t{progression::BattlePassSystem::HasPremium()}; }, 1},
      {"brasko.satellitepackmedium", [] { return satellites::SatelliteSystem::Currency(); }, 760},
      {"brasko.exoticshards1", [] { return ExoticSystem::Shards(ExoticSystem::CurrentWeapon()); }, 40000},
      {"brasko.largedroneminingoffer", [] { return std::int64_t{drones::DroneOmnium::Count()}; }, mining.LargeOfferOmnium},
  };
  enum class Gone { BeforeTheNextStart, WhileTheServerAnswers };
  for (const Gone gone : {Gone::BeforeTheNextStart, Gone::WhileTheServerAnswers})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.product) + (gone == Gone::BeforeTheNextStart ? " at the next start" : " while answered"));
      FreshDevice();
      Configure();
      completed.clear();
      failures.clear();
      ledger = std::make_shared<StandInLedger>();
      const std::int64_t before = c.seen();
      auto i = NewInstall();
      WatchPaid();
      ASSERT_TRUE(i->controller->OnPurchaseClicked(c.product));
      if (gone == Gone::BeforeTheNextStart) {
        i.reset();  // killed before the server answered
        owners.clear();
        i = NewInstall();
        Idle();
      } else {
        owners.clear();
        ASSERT_TRUE(Settles(*i));
        ASSERT_FALSE(failures.empty());
        EXPECT_EQ(failures.back().second, PurchaseFailure::Pending);
      }
      ASSERT_TRUE(paid);
      EXPECT_EQ(c.seen(), before);
      EXPECT_TRUE(completed.empty()) << "not announced";
      EXPECT_EQ(ledger->open.size(), 1u) << "open with the store";
      EXPECT_FALSE(i->controller->WasGranted(paid->transaction_id));
      EXPECT_EQ(Prefs().GetString(MonetisationSavedKeys::kStoreGranted).find(paid->transaction_id), std::string::npos);
      const auto row = server.server().purchases()->Find(paid->transaction_id);
      EXPECT_TRUE(!row || row->finished_ms == 0) << "not finished with the server";
      EXPECT_FALSE(i->controller->OnPurchaseClicked(c.product)) << "no payment while nothing can grant it";

      InstallOwners();  // the owner's scene is built
      ASSERT_TRUE(Until([&] { return ledger->open.empty(); }));
      EXPECT_EQ(c.seen() - before, c.once);
      EXPECT_EQ(completed, std::vector<std::string>{c.product});
      EXPECT_TRUE(i->controller->WasGranted(paid->transaction_id));
      // Built again (a scene's teardown and build): nothing more.
      owners.clear();
      InstallOwners();
      Idle();
      EXPECT_EQ(c.seen() - before, c.once);
      EXPECT_EQ(completed.size(), 1u);
    }
  Unconfigure();
}

// An owner that cannot grant yet refuses: the purchase stays pending, nothing of it is written
// (the one-time offer's flag neither), and it is granted once the owner grants.
TEST_F(PurchasesContract, AnOwnerThatRefusesLeavesThePurchasePending) {
  struct Case {
    const char* product;
    bool (*owned)();
    std::function<std::int64_t()> seen;
  };
  const Case cases[] = {
      {"brasko.satelliteoffer", &PlayerData::HasSatelliteOffer, [] { return satellites::SatelliteSystem::Currency(); }},
      {"brasko.droneminingoffer", &PlayerData::HasDroneMiningOffer, [] { return std::int64_t{drones::DroneOmnium::Count()}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    FreshDevice();
    Unconfigure();  // read at the scene's build; not yet
    completed.clear();
    failures.clear();
    ledger = std::make_shared<StandInLedger>();
    auto i = NewInstall();
    WatchPaid();
    ASSERT_TRUE(i->controller->OnPurchaseClicked(c.product));
    ASSERT_TRUE(Settles(*i));
    ASSERT_FALSE(failures.empty());
    EXPECT_EQ(failures.back().second, PurchaseFailure::Pending);
    EXPECT_FALSE(c.owned()) << "no flag without its contents";
    EXPECT_EQ(c.seen(), 0);
    EXPECT_TRUE(completed.empty());
    EXPECT_EQ(ledger->open.size(), 1u);
    ASSERT_TRUE(paid);
    EXPECT_FALSE(i->controller->WasGranted(paid->transaction_id));

    Configure();
    owners.clear();
    InstallOwners();
    ASSERT_TRUE(Until([&] { return ledger->open.empty(); }));
    EXPECT_TRUE(c.owned());
    EXPECT_GT(c.seen(), 0);
    EXPECT_EQ(completed, std::vector<std::string>{c.product});
  }
  Unconfigure();
}

// A restore on a second install follows the same rule: a one-time product whose owner is not
// there is not counted nor noted, and is granted when the owner comes.
TEST_F(PurchasesContract, ARestoreWhoseOwnerIsAbsentIsGrantedWhenTheOwnerComes) {
  using progression::BattlePassSystem;
  {
    auto i = NewInstall();
    WatchPaid();
    ASSERT_TRUE(i->controller->OnPurchaseClicked("brasko.battlepass"));
    ASSERT_TRUE(Settles(*i));
    ASSERT_TRUE(BattlePassSystem::HasPremium());
  }
  FreshDevice();
  owners.clear();
  auto second = NewInstall();
  std::optional<int> restored;
  second->controller->RestorePurchases([&](int n) { restored = n; });
  ASSERT_TRUE(Until([&] { return restored.has_value(); }));
  EXPECT_EQ(*restored, 0);
  EXPECT_FALSE(BattlePassSystem::HasPremium());
  ASSERT_TRUE(paid);
  EXPECT_FALSE(second->controller->WasGranted(paid->transaction_id)) << "nothing noted";

  InstallOwners();
  ASSERT_TRUE(Until([] { return BattlePassSystem::HasPremium(); }));
  EXPECT_EQ(completed.size(), 1u) << "a restore is not a new purchase";
  restored.reset();
  second->controller->RestorePurchases([&](int n) { restored = n; });
  ASSERT_TRUE(Until([&] { return restored.has_value(); }));
  EXPECT_EQ(*restored, 0) << "granted once";
}

}  // namespace
}  // namespace orv
