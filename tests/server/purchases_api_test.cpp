// Receipts against a real server: only a receipt the store signed, for the caller's account, the
// product asked and a price in its band is recorded, once; a consumable's grant is handed out
// until the caller finishes it, a one-time product's on every install.
#include <gtest/gtest.h>

#include "services/store/store_receipt.h"
#include "test_server.h"

namespace orv::server {
namespace {

using store::StoreReceipt;
using testing::Answer;
using testing::TestServer;

// Signs receipts with a key the test server shares, posts them to the verify and finish calls, and
// reads the server's purchase store to see what was kept. Receipt builds an unsigned record for
// buyer, the short Verify signs it, and the long Verify sends whatever text, product and token it
// is given, which is how bad receipts get in. A stored purchase ties a transaction id to one uid
// and moves from verified to finished. The last test builds a server of its own with no receipt
// key.
class PurchasesApi : public ::testing::Test {
 protected:
  // Members are built in declaration order: key has to exist before the settings callback of t
  // reads it, and t has to be up before buyer can sign in. Moving key below t would hand the
  // server an unbuilt object.
  Bytes key = codec::RandomBytes(32);
  TestServer t{[this](ServerSettings& s) {
    s.store_receipt_key = key;
    s.products_file = std::string(ORV_SOURCE_DIR) + "/assets/store/products.json";
  }};
  TestServer::Session buyer = t.Anonymous();
  int next_tid = 0;

  // Each call takes a new transaction id (tx-1, then tx-2), so receipts in one test do not collide
  // unless a test copies one on purpose. Prices are in millionths: 990000 is 0.99.
  StoreReceipt Receipt(const std::string& product = "brasko.gem1", std::int64_t micros = 990000,
                       const std::string& currency = "USD") {
    return {"tx-" + std::to_string(++next_tid), product, buyer.uid, micros, currency, 1000};
  }
  Answer Verify(const std::string& receipt, const std::string& product, const std::string& token) {
    return t.Post("/functions/verifypurchase", Json{{"receipt", receipt}, {"productId", product}}, token);
  }
  Answer Verify(const StoreReceipt& r) { return Verify(store::SignReceipt(r, key), r.product_id, buyer.id_token); }
  Answer Finish(const std::string& tid, const std::string& token) {
    return t.Post("/functions/finishpurchase", Json{{"transactionId", tid}}, token);
  }
  std::int64_t Rows(const std::string& tid) { return t.server().purchases()->Find(tid) ? 1 : 0; }
};

TEST_F(PurchasesApi, AGoodReceiptIsRecordedOnceAndGrantedUntilFinished) {
  const StoreReceipt r = Receipt();
  Answer a = Verify(r);
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body["transactionId"], r.transaction_id);
  EXPECT_EQ(a.body["grant"], true);
  EXPECT_EQ(a.body["firstRecord"], true);
  EXPECT_EQ(a.body["consumable"], true);
  const auto stored = t.server().purchases()->Find(r.transaction_id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->uid, buyer.uid);
  EXPECT_EQ(stored->price_micros, 990000);
  EXPECT_EQ(stored->verified_ms, t.now_ms());

  // A verification again before the finish (the game was killed before its grant) still grants.
  a = Verify(r);
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body["grant"], true);
  // The two flags answer different questions: firstRecord is false because the row already exists,
  // while grant stays true because the purchase is not finished.
  EXPECT_EQ(a.body["firstRecord"], false);

  ASSERT_EQ(Finish(r.transaction_id, buyer.id_token).status, 200);
  // Replayed after the finish, from this install or another: recorded, not granted again.
  a = Verify(r);
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body["grant"], false);
  EXPECT_EQ(Finish(r.transaction_id, buyer.id_token).status, 200);  // finishing twice is harmless
}

TEST_F(PurchasesApi, AOneTimeProductIsGrantedOnEveryVerificationOfItsOwner) {
  const StoreReceipt r = Receipt("brasko.noads", 4990000);
  ASSERT_EQ(Verify(r).body["grant"], true);
  ASSERT_EQ(Finish(r.transaction_id, buyer.id_token).status, 200);
  const Answer restored = Verify(r);  // a restore on a second install
  ASSERT_EQ(restored.status, 200) << restored.text;
  EXPECT_EQ(restored.body["consumable"], false);
  // Finishing does not end the grant here, unlike for the consumable above, where the same verify
  // after a finish answers false.
  EXPECT_EQ(restored.body["grant"], true);
}

TEST_F(PurchasesApi, ReceiptsThatAreNotGoodAreRefusedAndNothingIsRecorded) {
  TestServer::Session other = t.Anonymous();
  const StoreReceipt good = Receipt();
  const std::string signed_good = store::SignReceipt(good, key);
  StoreReceipt altered = good;
  // Only the product differs. Joining this body to the good receipt's signature below gives text
  // of the right form whose signature belongs to another body.
  altered.product_id = "brasko.gem6";
  // A receipt is its body, a dot and its signature; cutting before the dot leaves the body alone,
  // which counts as malformed rather than forged.
  const std::string body_only = signed_good.substr(0, signed_good.find('.'));
  const std::string signed_altered = store::SignReceipt(altered, key);
  struct Case {
    const char* what;
    std::string receipt, product, token;
    int status;
    const char* code;
  };
  // Several rows share status 400, so the code column is what shows which rule refused the
  // receipt. The price row asks 10000 millionths, 0.01, for a product accepted at 0.99.
  const Case cases[] = {
      {"signed with another key", store::SignReceipt(good, codec::RandomBytes(32)), "brasko.gem1", buyer.id_token, 400,
       "RECEIPT_FORGED"},
      {"body changed after signing", signed_altered.substr(0, signed_altered.find('.')) + signed_good.substr(signed_good.find('.')),
       "brasko.gem6", buyer.id_token, 400, "RECEIPT_FORGED"},
      {"no signature", body_only, "brasko.gem1", buyer.id_token, 400, "RECEIPT_MALFORMED"},
      {"junk", "%%%.###", "brasko.gem1", buyer.id_token, 400, "RECEIPT_MALFORMED"},
      {"another account's", signed_good, "brasko.gem1", other.id_token, 403, "OTHER_ACCOUNT"},
      {"asked for another product", signed_good, "brasko.gem6", buyer.id_token, 400, "WRONG_PRODUCT"},
      {"a product the game does not sell", store::SignReceipt(Receipt("brasko.nothing"), key), "brasko.nothing",
       buyer.id_token, 400, "UNKNOWN_PRODUCT"},
      {"below the price band", store::SignReceipt(Receipt("brasko.gem1", 10000), key), "brasko.gem1", buyer.id_token,
       400, "WRONG_PRICE"},
      {"a currency without a band", store::SignReceipt(Receipt("brasko.gem1", 990000, "JPY"), key), "brasko.gem1",
       buyer.id_token, 400, "WRONG_PRICE"},
      {"too long", std::string(5000, 'a'), "brasko.gem1", buyer.id_token, 400, "INVALID_REQUEST"},
  };
  for (const Case& c : cases) {
    const Answer a = Verify(c.receipt, c.product, c.token);
    EXPECT_EQ(a.status, c.status) << c.what << ": " << a.text;
    EXPECT_EQ(a.body.value("error", ""), c.code) << c.what;
  }
  // The good receipt itself was posted twice above, by the wrong account and for the wrong
  // product, and neither attempt may leave a row.
  EXPECT_EQ(Rows(good.transaction_id), 0);
  // The same valid receipt without a token is stopped at sign-in, before its content could matter.
  EXPECT_EQ(t.Post("/functions/verifypurchase", Json{{"receipt", signed_good}, {"productId", "brasko.gem1"}}).status, 401);
}

TEST_F(PurchasesApi, ATransactionOfOneAccountCannotBeTakenOverOrFinishedByAnother) {
  TestServer::Session other = t.Anonymous();
  const StoreReceipt r = Receipt();
  ASSERT_EQ(Verify(r).status, 200);
  // The same transaction id signed again for the other account: the first record holds.
  StoreReceipt copy = r;
  // The copy is signed with the real key and names its caller, so signature and account checks
  // pass and only the existing row of the transaction can refuse it, with 409.
  copy.account = other.uid;
  const Answer a = Verify(store::SignReceipt(copy, key), r.product_id, other.id_token);
  EXPECT_EQ(a.status, 409) << a.text;
  EXPECT_EQ(t.server().purchases()->Find(r.transaction_id)->uid, buyer.uid);
  EXPECT_EQ(Finish(r.transaction_id, other.id_token).status, 403);
  // Zero means not finished: the refused finish must not mark the purchase, or its owner would
  // lose a grant still due.
  EXPECT_EQ(t.server().purchases()->Find(r.transaction_id)->finished_ms, 0);
  EXPECT_EQ(Finish("tx-none", buyer.id_token).status, 404);
}

TEST(PurchasesApiSetup, WithoutTheStoresKeyEveryReceiptIsRefused) {
  TestServer t([](ServerSettings& s) { s.products_file = std::string(ORV_SOURCE_DIR) + "/assets/store/products.json"; });
  const auto buyer = t.Anonymous();
  // The receipt is well formed and names its caller. The answer is 503, not a 400 for a forged
  // receipt, so a server without a key reports its own setup instead of blaming the receipt.
  const StoreReceipt r{"tx-1", "brasko.gem1", buyer.uid, 990000, "USD", 1};
  const Answer a = t.Post("/functions/verifypurchase",
                          Json{{"receipt", store::SignReceipt(r, codec::RandomBytes(32))}, {"productId", "brasko.gem1"}},
                          buyer.id_token);
  EXPECT_EQ(a.status, 503);
  EXPECT_EQ(a.body.value("error", ""), "STORE_NOT_CONFIGURED");
}

}  // namespace
}  // namespace orv::server
