/*
 * Two calls turn a signed store receipt into one recorded transaction and later mark its grant as
 * done. Verify has the signature checked first, then compares the receipt with the caller, the
 * asked product and the catalogue, and only after that writes through the store. The row that the
 * store hands back, not the request, decides the answer. Finish looks the transaction up, checks
 * its owner and sets its finish time, after which Verify answers a consumable with grant false.
 */
#include "server/purchases/purchase_functions.h"

#include "engine/platform/log.h"
#include "services/store/store_receipt.h"

namespace orv::server {
namespace {

constexpr const char* kOwner = "Purchases";

// Bytes that are not valid UTF-8 are replaced, because the library's default handler would throw
// here on such text.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

FunctionReply Refuse(int status, const std::string& code, const std::string& message = {}) {
  return {status, ErrorBody(code, message)};
}

// A missing member, a wrong type and an overlong string all give nullopt. The limit counts bytes,
// and an empty string passes, so Finish tests for that itself.
std::optional<std::string> TextMember(const Json& body, const char* name, std::size_t max) {
  auto it = body.find(name);
  if (it == body.end() || !it->is_string() || it->get_ref<const std::string&>().size() > max) return std::nullopt;
  return it->get<std::string>();
}

// A consumable that is verified again before Finish gets firstRecord false but grant true, so a
// client that stopped between the two calls can still deliver it.
Json Answer(const PurchaseRecord& r, bool first) {
  // A one-time product is granted on every verification (its grant sets a flag once); a
  // consumable only until its grant was finished.
  const bool grant = !r.consumable || r.finished_ms == 0;
  return {{"success", true},        {"transactionId", r.transaction_id}, {"productId", r.product_id},
          {"consumable", r.consumable}, {"grant", grant},                {"firstRecord", first}};
}

}  // namespace

void PurchaseFunctions::RegisterWith(FunctionRegistry& registry) {
  // The handlers capture this, so the object must outlive the registry's use of them.
  registry.Register("verifypurchase", [this](const FunctionCall& c) { return Verify(c); }, http::Lane::Write);
  registry.Register("finishpurchase", [this](const FunctionCall& c) { return Finish(c); }, http::Lane::Write);
}

FunctionReply PurchaseFunctions::Verify(const FunctionCall& call) {
  if (key_.empty() || !catalogue_) return Refuse(503, "STORE_NOT_CONFIGURED", "Purchases cannot be verified now.");
  const auto receipt_text = TextMember(*call.body, "receipt", store::kMaxReceiptChars);
  if (!receipt_text) return Refuse(400, "INVALID_REQUEST", "receipt must be a string of at most 4096 characters");
  const auto asked = TextMember(*call.body, "productId", 128);
  if (!asked) return Refuse(400, "INVALID_REQUEST", "productId must be a string");

  store::ReceiptFault fault{};
  const auto receipt = store::VerifyReceipt(*receipt_text, key_, &fault);
  if (!receipt) {
    // Refusals name the account only: a receipt's text is not logged.
    log::Warn(kOwner, "refused a receipt of user " + call.uid +
                          (fault == store::ReceiptFault::BadSignature ? ": bad signature" : ": malformed"));
    return fault == store::ReceiptFault::BadSignature ? Refuse(400, "RECEIPT_FORGED")
                                                      : Refuse(400, "RECEIPT_MALFORMED");
  }
  // The account comes from the call, not the body, and is compared only once the signature has
  // vouched for the receipt's fields.
  if (receipt->account != call.uid) return Refuse(403, "OTHER_ACCOUNT", "The receipt belongs to another account.");
  if (receipt->product_id != *asked) return Refuse(400, "WRONG_PRODUCT", "The receipt is for another product.");
  const store::ProductDef* def = catalogue_->Find(receipt->product_id);
  if (!def) return Refuse(400, "UNKNOWN_PRODUCT");
  if (!def->InBand(receipt->currency, receipt->price_micros))
    return Refuse(400, "WRONG_PRICE", "The price is outside the product's band.");

  PurchaseRecord rec;
  rec.transaction_id = receipt->transaction_id;
  rec.uid = call.uid;
  rec.product_id = receipt->product_id;
  rec.currency = receipt->currency;
  rec.consumable = def->consumable;
  rec.price_micros = receipt->price_micros;
  rec.purchased_ms = receipt->purchased_ms;
  // This is the server's clock, while purchased_ms is the receipt's; CountVerifiedIn goes by this
  // one.
  rec.verified_ms = call.now_ms;
  bool inserted = false;
  // If the id is already recorded, rec is dropped and the older row comes back.
  const PurchaseRecord stored = store_.Record(rec, &inserted);
  // One transaction id, two accounts: a second signed receipt of one transaction. The first holds.
  if (stored.uid != call.uid || stored.product_id != rec.product_id)
    return Refuse(409, "OTHER_ACCOUNT", "The transaction was recorded for another account.");
  if (inserted) log::Info(kOwner, "user " + call.uid + " bought " + rec.product_id);
  return {200, Dump(Answer(stored, inserted))};
}

FunctionReply PurchaseFunctions::Finish(const FunctionCall& call) {
  const auto tid = TextMember(*call.body, "transactionId", 128);
  if (!tid || tid->empty()) return Refuse(400, "INVALID_REQUEST", "transactionId must be a string");
  // The store's Finish takes no account, so ownership must be settled before it is called.
  const auto before = store_.Find(*tid);
  if (!before) return Refuse(404, "UNKNOWN_TRANSACTION");
  if (before->uid != call.uid) return Refuse(403, "OTHER_ACCOUNT");
  // A repeat keeps the first time: finished at 1000 and called again at 2000, it still answers
  // 1000.
  const auto after = store_.Finish(*tid, call.now_ms);
  if (!after) return Refuse(404, "UNKNOWN_TRANSACTION");
  return {200, Dump({{"success", true}, {"transactionId", after->transaction_id}, {"finishedMs", after->finished_ms}})};
}

}  // namespace orv::server
