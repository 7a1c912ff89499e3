/*
 * Sells catalogue products in-process and records each sale in a ledger that can be written to and
 * read from JSON text. A purchase passes its checks, waits for the confirmer's answer, then signs
 * a receipt, adds the transaction to the ledger and reports the result. Initialize has to succeed
 * first, since Purchase and Restore depend on the ready flag it sets. Finish removes a transaction
 * from the open list, while the owned list that Restore reads keeps it.
 */
#include "services/store/stand_in_store.h"

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "services/store/store_receipt.h"

namespace orv::store {
namespace {

constexpr const char* kOwner = "Store";
constexpr std::size_t kMaxLedgerEntries = 4096;

// The price as a store shows it to the player, with the currency's sign where it has a common one.
std::string LocalisedPrice(const std::string& currency, std::int64_t micros) {
  const std::string amount = FormatPriceMicros(micros);
  if (currency == "USD") return "$" + amount;
  if (currency == "EUR") return "\u20ac" + amount;
  if (currency == "GBP") return "\u00a3" + amount;
  // Other currencies show their code first: 120000000 micros of JPY read "JPY 120".
  return currency + " " + amount;
}

Json TransactionJson(const StoreTransaction& t) {
  return {{"tid", t.transaction_id}, {"pid", t.product_id}, {"receipt", t.receipt}};
}

std::optional<StoreTransaction> TransactionFrom(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  StoreTransaction t;
  for (auto [name, out] : {std::pair{"tid", &t.transaction_id}, {"pid", &t.product_id}, {"receipt", &t.receipt}}) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    *out = it->get<std::string>();
  }
  // Finish matches on the transaction id, so an entry without one could not be picked out. The
  // receipt limit is the one VerifyReceipt applies.
  if (t.transaction_id.empty() || t.receipt.size() > kMaxReceiptChars) return std::nullopt;
  return t;
}

}  // namespace

std::string StandInLedger::ToText() const {
  Json j = {{"open", Json::array()}, {"owned", Json::object()}};
  for (const auto& t : open) j["open"].push_back(TransactionJson(t));
  for (const auto& [account, list] : owned) {
    Json a = Json::array();
    for (const auto& t : list) a.push_back(TransactionJson(t));
    j["owned"][account] = std::move(a);
  }
  return j.dump();
}

// Everything is read into a separate ledger, so a bad entry late in the text leaves the current
// contents alone. A missing "open" or "owned" counts as empty: the text {} clears both and returns
// true.
bool StandInLedger::FromText(std::string_view text) {
  const auto j = ParseJson(text);
  if (!j || !j->is_object()) return false;
  StandInLedger next;
  // One count runs over both lists, so 4096 open entries leave no room for an owned one. A
  // one-time product that is still open counts twice, once in each list.
  std::size_t count = 0;
  if (auto it = j->find("open"); it != j->end()) {
    if (!it->is_array()) return false;
    for (const auto& e : *it) {
      auto t = TransactionFrom(e);
      if (!t || ++count > kMaxLedgerEntries) return false;
      next.open.push_back(std::move(*t));
    }
  }
  if (auto it = j->find("owned"); it != j->end()) {
    if (!it->is_object()) return false;
    for (auto a = it->begin(); a != it->end(); ++a) {
      if (!a.value().is_array()) return false;
      for (const auto& e : a.value()) {
        auto t = TransactionFrom(e);
        if (!t || ++count > kMaxLedgerEntries) return false;
        next.owned[a.key()].push_back(std::move(*t));
      }
    }
  }
  // The two lists are moved one by one so that the host's changed callback stays in place; it is
  // not called for a load.
  open = std::move(next.open);
  owned = std::move(next.owned);
  return true;
}

// A null ledger is replaced by a fresh private one, so the other methods use ledger_ without
// checking it. A shared one lets the host keep the records beyond this store.
StandInStore::StandInStore(ProductCatalogue catalogue, std::string currency, Bytes key,
                           std::shared_ptr<StandInLedger> ledger, NowMs now)
    : catalogue_(std::move(catalogue)),
      currency_(std::move(currency)),
      key_(std::move(key)),
      ledger_(ledger ? std::move(ledger) : std::make_shared<StandInLedger>()),
      now_(std::move(now)) {}

void StandInStore::Initialize(std::function<void(bool ok)> ready) {
  // Without the store's key no receipt could be verified: the store does not open.
  ready_ = !key_.empty() && !catalogue_.products().empty();
  if (!ready_) log::Warn(kOwner, "the stand-in store has no receipt key or no products; nothing is sold");
  if (ready) ready(ready_);
}

std::optional<StoreProduct> StandInStore::Product(const std::string& id) const {
  const ProductDef* def = catalogue_.Find(id);
  if (!def) return std::nullopt;
  // The price falls back from the store's currency to USD and then to the first one listed. The
  // returned currency is that of the price found, so it can differ from currency_.
  const PriceBand* price = def->PriceIn(currency_);
  if (!price) price = def->PriceIn("USD");
  if (!price) price = &def->prices.front();
  StoreProduct p;
  p.id = def->id;
  p.currency = price->currency;
  p.price_micros = price->amount_micros;
  p.price_text = LocalisedPrice(price->currency, price->amount_micros);
  p.consumable = def->consumable;
  // Products can be looked up before the store opens; they are then marked unavailable.
  p.available = ready_;
  return p;
}

void StandInStore::Purchase(const std::string& product_id, const std::string& account,
                            std::function<void(PurchaseResult)> done) {
  // Copies done because the payment step below needs it too.
  auto answer = [done](PurchaseOutcome o, std::string message = {}) {
    PurchaseResult r;
    r.outcome = o;
    r.message = std::move(message);
    if (done) done(std::move(r));
  };
  if (!ready_) return answer(PurchaseOutcome::Failed, "the store is not open");
  if (busy_) return answer(PurchaseOutcome::Failed, "another purchase is in progress");
  const auto product = Product(product_id);
  if (!product) return answer(PurchaseOutcome::Unknown, "no such product");
  if (account.empty()) return answer(PurchaseOutcome::Failed, "no account");
  // Only one-time products are checked against the ledger; a consumable may be bought again and
  // again.
  if (!product->consumable) {
    for (const auto& t : ledger_->owned[account])
      if (t.product_id == product_id) return answer(PurchaseOutcome::AlreadyOwned);
  }
  // Set before the confirmer runs, because its answer may come much later and a second Purchase
  // must be refused until then.
  busy_ = true;
  // The product is held by value, so the price charged is the one the player was shown. The
  // callback also holds this, so the store must still exist when the answer arrives.
  auto pay = [this, product = *product, account, done](bool confirmed) {
    // Cleared before done runs, so that done can start the next purchase itself.
    busy_ = false;
    PurchaseResult r;
    if (!confirmed) {
      r.outcome = PurchaseOutcome::Cancelled;
    } else if (fail_next_) {
      r.outcome = PurchaseOutcome::Failed;
      r.message = *fail_next_;
      fail_next_.reset();
    } else {
      StoreReceipt receipt;
      receipt.transaction_id = "standin-" + codec::HexLower(codec::RandomBytes(12));
      receipt.product_id = product.id;
      receipt.account = account;
      receipt.price_micros = product.price_micros;
      receipt.currency = product.currency;
      receipt.purchased_ms = now_ ? now_() : 0;
      r.outcome = PurchaseOutcome::Purchased;
      r.transaction = {receipt.transaction_id, product.id, SignReceipt(receipt, key_)};
      ledger_->open.push_back(r.transaction);
      if (!product.consumable) ledger_->owned[account].push_back(r.transaction);
      // Called once both lists are updated and before done, so the host sees the whole sale before
      // the buyer's code hears of it.
      Changed();
    }
    if (done) done(std::move(r));
  };
  // Without a confirmer the purchase counts as confirmed and done runs before Purchase returns.
  if (confirmer_) confirmer_(*product, std::move(pay));
  else pay(true);
}

void StandInStore::Finish(const std::string& transaction_id) {
  auto& open = ledger_->open;
  const auto before = open.size();
  std::erase_if(open, [&](const StoreTransaction& t) { return t.transaction_id == transaction_id; });
  // An unknown or already finished id changes nothing, so the host is not called.
  if (open.size() != before) Changed();
}

// done receives an empty list when the store is not open, the account is empty or nothing is
// owned; these cases are not told apart. Looking up with find avoids adding an empty entry for the
// account.
void StandInStore::Restore(const std::string& account, std::function<void(std::vector<StoreTransaction>)> done) {
  std::vector<StoreTransaction> out;
  if (ready_ && !account.empty())
    if (auto it = ledger_->owned.find(account); it != ledger_->owned.end()) out = it->second;
  if (done) done(std::move(out));
}

void StandInStore::Changed() {
  if (ledger_->changed) ledger_->changed(*ledger_);
}

}  // namespace orv::store
