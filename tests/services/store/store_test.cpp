// The store's formats and its stand-in: a receipt holds only under the key it was signed with,
// the catalogue refuses a file out of form whole, and the stand-in sells through its
// confirmation, keeps open transactions until finished and one-time products per account.
#include <gtest/gtest.h>

#include "engine/platform/json_record.h"
#include "services/store/product_catalogue.h"
#include "services/store/stand_in_store.h"
#include "services/store/store_receipt.h"

namespace orv::store {
namespace {

// Only the EUR price of the gem carries a band of its own, and the second product has no EUR
// price. The band checks and the fall back to dollars below depend on both.
const char* const kCatalogue = R"({"products":[
  {"id":"brasko.gem1","kind":"consumable","prices":[{"currency":"USD","amount":0.99},
                                                    {"currency":"EUR","amount":1.09,"min":0.99,"max":1.19}]},
  {"id":"brasko.noads","kind":"non_consumable","prices":[{"currency":"USD","amount":4.99}]}]})";

// The result is dereferenced unchecked, so an edit to kCatalogue must keep it parseable or every
// test built on it breaks.
ProductCatalogue Catalogue() { return *ProductCatalogue::Parse(kCatalogue); }

TEST(StoreReceipt, ASignedReceiptVerifiesAndAnyChangeIsCaught) {
  const Bytes key = codec::RandomBytes(32);
  const StoreReceipt r{"t-1", "brasko.gem1", "uid-1", 990000, "USD", 1234};
  // The text is a Base64 body, one dot, then a Base64 HMAC of that body; the cases below cut and
  // splice it at the dot.
  const std::string text = SignReceipt(r, key);
  const auto back = VerifyReceipt(text, key);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->transaction_id, "t-1");
  EXPECT_EQ(back->account, "uid-1");
  EXPECT_EQ(back->price_micros, 990000);
  EXPECT_EQ(back->purchased_ms, 1234);

  StoreReceipt other = r;
  other.price_micros = 1;
  // This body is properly signed for a price of 1. Joined to the first receipt's signature it must
  // fail, which shows that the signature is bound to the body.
  const std::string forged_body = SignReceipt(other, key);
  struct Case {
    const char* what;
    std::string text;
    ReceiptFault fault;
  };
  // Text of the wrong shape is Malformed, while text of the right shape whose signature doesn't
  // match is BadSignature. The length case is one character over the limit.
  const Case cases[] = {
      {"another key", SignReceipt(r, codec::RandomBytes(32)), ReceiptFault::BadSignature},
      {"a body swapped in", forged_body.substr(0, forged_body.find('.')) + text.substr(text.find('.')),
       ReceiptFault::BadSignature},
      {"no signature", text.substr(0, text.find('.')), ReceiptFault::Malformed},
      {"two dots", text + ".x", ReceiptFault::Malformed},
      {"empty", "", ReceiptFault::Malformed},
      {"too long", std::string(kMaxReceiptChars + 1, 'a'), ReceiptFault::Malformed},
  };
  for (const Case& c : cases) {
    // A fresh value for each case keeps a fault reported earlier from passing for this one.
    ReceiptFault f{};
    EXPECT_FALSE(VerifyReceipt(c.text, key, &f)) << c.what;
    EXPECT_EQ(f, c.fault) << c.what;
  }
  // A signed body of another shape is still refused.
  const std::string junk = codec::Base64Encode(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>("[1,2]"), 5));
  // The HMAC runs over the Base64 text, not the decoded bytes. Since the signature is right, the
  // refusal can only come from the body, an array with none of the receipt's fields.
  const std::string signed_junk =
      junk + "." + codec::Base64Encode(codec::HmacSha256(key, std::span<const std::uint8_t>(
                                                                  reinterpret_cast<const std::uint8_t*>(junk.data()),
                                                                  junk.size())));
  ReceiptFault f{};
  EXPECT_FALSE(VerifyReceipt(signed_junk, key, &f));
  EXPECT_EQ(f, ReceiptFault::Malformed);
}

TEST(StoreReceipt, PricesAreWrittenAsTheStoreShowsThem) {
  // Amounts are millionths rounded to cents, and a whole amount drops its decimals: 9995000 is
  // 9.995, which rounds to 10.00 and shows as 10. A negative amount shows as 0.
  const std::pair<std::int64_t, const char*> cases[] = {
      {990000, "0.99"}, {12000000, "12"}, {1500000, "1.50"}, {9995000, "10"}, {0, "0"}, {-5, "0"}};
  for (const auto& [micros, text] : cases) EXPECT_EQ(FormatPriceMicros(micros), text) << micros;
}

TEST(ProductCatalogue, ReadsBandsAndRefusesAFileOutOfFormWhole) {
  const auto c = Catalogue();
  ASSERT_EQ(c.products().size(), 2u);
  const ProductDef* gem = c.Find("brasko.gem1");
  ASSERT_TRUE(gem);
  EXPECT_TRUE(gem->consumable);
  // Without min and max the listed 0.99 is accepted and 0.98 is not. The EUR band includes both
  // its ends, 0.99 and 1.19, and a currency with no price entry has no band to be in.
  EXPECT_TRUE(gem->InBand("USD", 990000));
  EXPECT_FALSE(gem->InBand("USD", 980000));
  EXPECT_TRUE(gem->InBand("EUR", 990000));
  EXPECT_TRUE(gem->InBand("EUR", 1190000));
  EXPECT_FALSE(gem->InBand("EUR", 1200000));
  EXPECT_FALSE(gem->InBand("JPY", 990000));
  EXPECT_FALSE(c.Find("brasko.noads")->consumable);

  // Each text breaks one rule: the root, the products array, the id's characters, the kind, an
  // empty price list, the currency's case, a negative amount, a min above the amount, an amount
  // too large, a currency listed twice and an id listed twice. In the last, the valid first
  // product doesn't save the file.
  const char* const bad[] = {
      "[]",
      R"({"products":{}})",
      R"({"products":[{"id":"Brasko Gem","kind":"consumable","prices":[{"currency":"USD","amount":1}]}]})",
      R"({"products":[{"id":"a","kind":"gift","prices":[{"currency":"USD","amount":1}]}]})",
      R"({"products":[{"id":"a","kind":"consumable","prices":[]}]})",
      R"({"products":[{"id":"a","kind":"consumable","prices":[{"currency":"usd","amount":1}]}]})",
      R"({"products":[{"id":"a","kind":"consumable","prices":[{"currency":"USD","amount":-1}]}]})",
      R"({"products":[{"id":"a","kind":"consumable","prices":[{"currency":"USD","amount":2,"min":3}]}]})",
      R"({"products":[{"id":"a","kind":"consumable","prices":[{"currency":"USD","amount":1e9}]}]})",
      R"({"products":[{"id":"a","kind":"consumable","prices":[{"currency":"USD","amount":1},{"currency":"USD","amount":2}]}]})",
      R"({"products":[{"id":"a","kind":"consumable","prices":[{"currency":"USD","amount":1}]},
                      {"id":"a","kind":"consumable","prices":[{"currency":"USD","amount":1}]}]})",
  };
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(ProductCatalogue::Parse(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(ProductCatalogue, TheShippedCatalogueReads) {
  std::string error;
  const auto c = ProductCatalogue::Load(std::string(ORV_SOURCE_DIR) + "/assets/store/products.json", &error);
  ASSERT_TRUE(c) << error;
  // An id renamed or dropped in the asset fails here and is named in the message.
  for (const char* id : {"brasko.noads", "brasko.noads_low", "brasko.noads_high", "brasko.gem1", "brasko.battlepass",
                         "brasko.starterpack", "brasko.epicpack", "brasko.asteroidoffer", "brasko.deluxeasteroidoffer",
                         "brasko.asteroidgems1", "brasko.asteroidgems2", "brasko.asteroidgems3",
                         "brasko.darkmatterpack", "brasko.epicdarkmatterpack", "brasko.exoticpack",
                         "brasko.epicexoticpack", "brasko.exoticshards1", "brasko.exoticshards2", "brasko.exoticshards3"})
    EXPECT_TRUE(c->Find(id)) << id;
  for (const auto& p : c->products()) EXPECT_TRUE(p.PriceIn("USD")) << p.id;
}

// Gives each test an opened store selling in EUR, with a clock fixed at 77. Members are built in
// declaration order, so key and ledger must stay above store, which is constructed from them. The
// test keeps its share of the ledger and can watch or copy it.
class StandInStoreTest : public ::testing::Test {
 protected:
  Bytes key = codec::RandomBytes(32);
  std::shared_ptr<StandInLedger> ledger = std::make_shared<StandInLedger>();
  StandInStore store{Catalogue(), "EUR", key, ledger, [] { return std::int64_t{77}; }};
  std::vector<PurchaseResult> results;

  // Answers are appended in the order they arrive. With no confirmer set the purchase is answered
  // without asking anyone, so tests can read results straight after the call.
  void Buy(const std::string& id, const std::string& account = "uid-1") {
    store.Purchase(id, account, [this](PurchaseResult r) { results.push_back(std::move(r)); });
  }
  void SetUp() override { store.Initialize({}); }
};

TEST_F(StandInStoreTest, APurchaseConfirmedIsPaidWithASignedReceiptAndStaysOpenUntilFinished) {
  // Keeping the confirmer's callback lets the test look at the state between the question and the
  // answer.
  std::function<void(bool)> answer;
  std::string shown;
  store.SetConfirmer([&](const StoreProduct& p, std::function<void(bool)> a) {
    shown = p.price_text + " " + p.currency;
    answer = std::move(a);
  });
  Buy("brasko.gem1");
  EXPECT_EQ(shown, "\u20ac1.09 EUR");
  EXPECT_TRUE(results.empty()) << "nothing is paid before the player confirms";
  answer(true);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0].outcome, PurchaseOutcome::Purchased);
  const auto receipt = VerifyReceipt(results[0].transaction.receipt, key);
  ASSERT_TRUE(receipt);
  EXPECT_EQ(receipt->product_id, "brasko.gem1");
  EXPECT_EQ(receipt->account, "uid-1");
  EXPECT_EQ(receipt->currency, "EUR");
  // The catalogue's 1.09 in millionths; the 77 below comes from the fixture's clock.
  EXPECT_EQ(receipt->price_micros, 1090000);
  EXPECT_EQ(receipt->purchased_ms, 77);
  ASSERT_EQ(store.Unfinished().size(), 1u);
  store.Finish(results[0].transaction.transaction_id);
  EXPECT_TRUE(store.Unfinished().empty());
}

TEST_F(StandInStoreTest, EveryWayAPurchaseEndsIsAnsweredOnce) {
  // A product without a price in the store's currency is sold in dollars.
  EXPECT_EQ(store.Product("brasko.noads")->currency, "USD");
  store.SetConfirmer([](const StoreProduct&, std::function<void(bool)> a) { a(false); });
  Buy("brasko.gem1");
  // An empty confirmer removes the refusing one, so the purchases from here on go through unasked.
  store.SetConfirmer({});
  // This covers just the next purchase: the gem fails, while the unknown id after it is answered
  // Unknown and the one after that is paid.
  store.FailNextPurchase("card declined");
  Buy("brasko.gem1");
  Buy("brasko.nothing");
  Buy("brasko.noads");
  Buy("brasko.noads");  // owned by this account now
  Buy("brasko.noads", "uid-2");
  Buy("brasko.gem1", "");
  const PurchaseOutcome expected[] = {PurchaseOutcome::Cancelled,  PurchaseOutcome::Failed,
                                      PurchaseOutcome::Unknown,    PurchaseOutcome::Purchased,
                                      PurchaseOutcome::AlreadyOwned, PurchaseOutcome::Purchased,
                                      PurchaseOutcome::Failed};
  // Seven calls must give exactly seven answers, so a missing or doubled callback stops the test
  // before the indexed comparison.
  ASSERT_EQ(results.size(), std::size(expected));
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].outcome, expected[i]) << i;
}

TEST_F(StandInStoreTest, TheLedgerOutlivesAnInstallAndUnreadableTextChangesNothing) {
  std::string kept;
  // The hook runs when the ledger changes, so kept ends up holding the text written after the
  // second purchase.
  ledger->changed = [&](const StandInLedger& l) { kept = l.ToText(); };
  Buy("brasko.noads");
  Buy("brasko.gem1");
  ASSERT_FALSE(kept.empty());

  auto next = std::make_shared<StandInLedger>();
  ASSERT_TRUE(next->FromText(kept));
  // A new store over the reloaded ledger, with another currency, stands for a fresh install; what
  // was bought before comes from the ledger alone.
  StandInStore second{Catalogue(), "USD", key, next, {}};
  second.Initialize({});
  std::vector<StoreTransaction> owned;
  second.Restore("uid-1", [&](std::vector<StoreTransaction> o) { owned = std::move(o); });
  ASSERT_EQ(owned.size(), 1u);
  EXPECT_EQ(owned[0].product_id, "brasko.noads");
  // Neither purchase was finished, so both are still open, whereas Restore returned only the
  // one-time product and not the consumable.
  EXPECT_EQ(second.Unfinished().size(), 2u);
  // owned still holds one entry from the first account, so finding it empty also shows that the
  // callback ran.
  second.Restore("uid-2", [&](std::vector<StoreTransaction> o) { owned = std::move(o); });
  EXPECT_TRUE(owned.empty());

  for (const char* junk : {"", "[1]", R"({"open":[{"tid":1}]})", R"({"owned":{"a":[{"tid":"x"}]}})"})
    EXPECT_FALSE(next->FromText(junk)) << junk;
  // The two open transactions loaded earlier are still there, so a failed FromText leaves the
  // ledger as it was.
  EXPECT_EQ(next->open.size(), 2u);
}

TEST(StandInStoreSetup, WithoutTheStoresKeyNothingIsSold) {
  StandInStore store{Catalogue(), "USD", {}, nullptr, {}};
  // Starts as true so that only a callback reporting failure can turn it false.
  bool opened = true;
  store.Initialize([&](bool ok) { opened = ok; });
  EXPECT_FALSE(opened);
  PurchaseResult r;
  store.Purchase("brasko.gem1", "uid", [&](PurchaseResult x) { r = x; });
  EXPECT_EQ(r.outcome, PurchaseOutcome::Failed);
}

}  // namespace
}  // namespace orv::store
