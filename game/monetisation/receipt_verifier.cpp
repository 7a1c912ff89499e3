/*
 * Posts a receipt or a finished transaction's id to the game server and turns the reply into a
 * result for the caller's callback. Verify passes its reply through Read, which starts from
 * Unreachable and moves to Refused or Verified only on explicit evidence. Finish ignores the
 * reply's body and reports only success.
 */
#include "game/monetisation/receipt_verifier.h"

#include "engine/platform/json_record.h"
#include "game/online/functions_client.h"

namespace orv {

VerifyAnswer ServerReceiptVerifier::Read(const store::StoreTransaction& tx, bool ok, const std::string* body) {
  VerifyAnswer a;
  const auto j = body && body->size() <= 16384 ? ParseJson(*body) : std::nullopt;
  if (!j || !j->is_object()) return a;  // no answer that can be read: ask again later
  // Keeps a missing or non-boolean field apart from a plain false, so a malformed reply cannot
  // pass for a real "grant": false.
  auto flag = [&](const char* name) {
    auto it = j->find(name);
    return it != j->end() && it->is_boolean() ? std::optional<bool>(it->get<bool>()) : std::nullopt;
  };
  auto text = [&](const char* name) {
    auto it = j->find(name);
    return it != j->end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  if (!ok) {
    a.code = text("error");
    // A refusal is final only for the receipt itself; a busy or unconfigured server is asked again.
    a.kind = a.code.empty() || a.code == "STORE_NOT_CONFIGURED" || a.code == "RATE_LIMITED" ||
                     a.code == "STORAGE_UNAVAILABLE" || a.code == "UNAUTHORIZED" || a.code == "INTERNAL"
                 ? VerifyAnswer::Kind::Unreachable
                 : VerifyAnswer::Kind::Refused;
    return a;
  }
  const auto grant = flag("grant");
  const auto consumable = flag("consumable");
  // Both ids must match the request, or the answer stays Unreachable. A matching reply with grant
  // false is still Verified, so callers must check grant as well as kind.
  if (flag("success") != true || !grant || !consumable || text("transactionId") != tx.transaction_id ||
      text("productId") != tx.product_id)
    return a;
  a.kind = VerifyAnswer::Kind::Verified;
  a.grant = *grant;
  a.consumable = *consumable;
  return a;
}

void ServerReceiptVerifier::Verify(const store::StoreTransaction& tx, std::function<void(VerifyAnswer)> done) {
  Json body = {{"receipt", tx.receipt}, {"productId", tx.product_id}};
  // tx and done are captured by value because the caller's references may be gone when the reply
  // arrives.
  functions_.SendAuthedPost("verifypurchase", body.dump(), [tx, done](bool ok, std::optional<std::string> text) {
    if (done) done(Read(tx, ok, text ? &*text : nullptr));
  });
}

void ServerReceiptVerifier::Finish(const std::string& transaction_id, std::function<void(bool ok)> done) {
  Json body = {{"transactionId", transaction_id}};
  functions_.SendAuthedPost("finishpurchase", body.dump(), [done](bool ok, std::optional<std::string>) {
    if (done) done(ok);
  });
}

}  // namespace orv
