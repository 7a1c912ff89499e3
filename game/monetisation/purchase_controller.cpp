#include "game/monetisation/purchase_controller.h"

#include <algorithm>

#include "engine/platform/log.h"
#include "game/analytics/tracking_controller.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/monetisation/store_hooks.h"
#include "game/state/player_data.h"
#include "game/state/saved_keys.h"
#include "game/monetisation/monetisation_saved_keys.h"

namespace orv {
namespace {

constexpr const char* kOwner = "PurchaseController";

}  // namespace

void GrantedTransactions::Bound(GrantedTransactions& g) {
  auto trim = [](std::vector<std::string>& v) {
    std::erase_if(v, [](const std::string& id) { return id.empty() || id.size() > 128; });
    if (v.size() > GrantedTransactions::kMaxKept)
      v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() - GrantedTransactions::kMaxKept));
  };
  trim(g.Granted);
  trim(g.FinishOwed);
}

namespace {

bool Contains(const std::vector<std::string>& v, const std::string& id) {
  return std::find(v.begin(), v.end(), id) != v.end();
}

}  // namespace

PurchaseController::PurchaseController(store::StoreService& store, ReceiptVerifier& verifier, Account account,
                                       ProductAmounts amounts)
    : store_(store),
      verifier_(verifier),
      account_(std::move(account)),
      amounts_(amounts),
      record_(MonetisationSavedKeys::kStoreGranted, kOwner, {.normalise = GrantedTransactions::Bound}) {}

PurchaseController::~PurchaseController() { *alive_ = false; }

void PurchaseController::Start() {
  store_.Initialize([this, alive = alive_](bool ok) {
    if (!*alive) return;
    if (!ok) {
      log::Warn(kOwner, "the store did not open; nothing can be bought this run");
      return;
    }
    front_.push_back(StoreFront::PriceOf.Install([this](const std::string& id) -> std::optional<StorePrice> {
      const auto p = store_.Product(id);
      if (!p || !p->available) return std::nullopt;
      return StorePrice{p->price_text, p->currency};
    }));
    front_.push_back(StoreFront::Purchase.Install([this](const std::string& id) { OnPurchaseClicked(id); }));
    front_.push_back(NoAdsPricing::StoreHas.Install([this](const std::string& id) -> std::optional<bool> {
      if (!store_.IsReady()) return std::nullopt;
      const auto p = store_.Product(id);
      return p && p->available;
    }));
    StoreFront::ProductsReady.Emit();
    ResumeUnfinished();
  });
}

bool PurchaseController::WasGranted(const std::string& transaction_id) {
  return Contains(record_.Get().Granted, transaction_id);
}

bool PurchaseController::OnPurchaseClicked(const std::string& requested) {
  const std::string product = requested == NoAdsPricing::kDefaultProduct ? NoAdsPricing::ProductId() : requested;
  if (AskPendingConflict && AskPendingConflict()) {
    PurchaseFailed.Emit(product, PurchaseFailure::Guarded);
    return false;
  }
  if (SaveBusy && SaveBusy()) {
    if (Warn) Warn("Messages.Account.StoreWaitSync");
    PurchaseFailed.Emit(product, PurchaseFailure::Guarded);
    return false;
  }
  if (in_flight_ || resuming_) {
    log::Warn(kOwner, "Purchase of '" + product + "' ignored — another purchase is already in flight.");
    return false;
  }
  // Paying again for what the player owns would take money for nothing.
  if (ProductGrants::OwnsOneTime(product)) {
    log::Info(kOwner, "'" + product + "' is owned already; no purchase");
    PurchaseFailed.Emit(product, PurchaseFailure::Owned);
    return false;
  }
  const std::string account = account_ ? account_() : std::string();
  if (!store_.IsReady() || account.empty()) {
    PurchaseFailed.Emit(product, PurchaseFailure::NotReady);
    return false;
  }
  in_flight_ = true;
  store_.Purchase(product, account, [this, alive = alive_, product](store::PurchaseResult r) {
    if (!*alive) return;
    switch (r.outcome) {
      case store::PurchaseOutcome::Purchased:
        return Verify(r.transaction, Origin::Purchase, [this, alive, product](std::optional<PurchaseFailure> f) {
          if (*alive) EndRequest(product, f);
        });
      case store::PurchaseOutcome::Cancelled:
        return EndRequest(product, PurchaseFailure::Cancelled);
      case store::PurchaseOutcome::AlreadyOwned:
        return EndRequest(product, PurchaseFailure::Owned);
      default:
        log::Warn(kOwner, "the purchase of '" + product + "' failed: " + r.message);
        return EndRequest(product, PurchaseFailure::Failed);
    }
  });
  return true;
}

void PurchaseController::EndRequest(const std::string& product, std::optional<PurchaseFailure> failure) {
  in_flight_ = false;
  if (failure) PurchaseFailed.Emit(product, *failure);
}

void PurchaseController::Verify(store::StoreTransaction tx, Origin origin,
                                std::function<void(std::optional<PurchaseFailure>)> done) {
  verifier_.Verify(tx, [this, alive = alive_, tx, origin, done](VerifyAnswer a) {
    if (!*alive) return;
    bool granted = false;
    std::optional<PurchaseFailure> failure;
    switch (a.kind) {
      case VerifyAnswer::Kind::Verified:
        if (a.grant) granted = GrantOnce(tx, origin != Origin::Restore);
        else log::Info(kOwner, "'" + tx.product_id + "' was granted on another device already");
        if (!granted && origin != Origin::Restore) failure = PurchaseFailure::Pending;
        if (origin != Origin::Restore) {
          store_.Finish(tx.transaction_id);
          if (a.grant) FinishWithServer(tx.transaction_id);
        }
        if (granted && origin != Origin::Restore) {
          const auto p = store_.Product(tx.product_id);
          TrackingController::PurchaseCompleted.Emit(tx.product_id, p ? p->currency : std::string(),
                                                     p ? static_cast<double>(p->price_micros) / 1e6 : 0.0,
                                                     tx.transaction_id);
          StoreEvents::PurchaseCompleted.Emit(tx.product_id);
          PurchaseSuccessful.Emit(tx.product_id);
        }
        break;
      case VerifyAnswer::Kind::Refused:
        // The server will never take this receipt: the store stops offering it, nothing is granted.
        log::Warn(kOwner, "the server refused the receipt of '" + tx.product_id + "' (" + a.code + "); not granted");
        if (origin != Origin::Restore) store_.Finish(tx.transaction_id);
        failure = PurchaseFailure::Refused;
        break;
      case VerifyAnswer::Kind::Unreachable:
        // Left open with the store: verified and granted at the next start.
        log::Warn(kOwner, "the receipt of '" + tx.product_id + "' could not be verified now; it waits");
        failure = PurchaseFailure::Pending;
        break;
    }
    if (done) done(failure);
  });
}

bool PurchaseController::GrantOnce(const store::StoreTransaction& tx, bool owe_finish) {
  auto& rec = record_.Get();
  if (Contains(rec.Granted, tx.transaction_id)) return false;
  // The contents and the note of the grant reach the store in one flush: a kill leaves both or
  // neither.
  PlayerData::Batch([&] {
    if (!ProductGrants::Grant(tx.product_id, amounts_))
      log::Warn(kOwner, "'" + tx.product_id + "' has nothing to grant in this game");
    rec.Granted.push_back(tx.transaction_id);
    if (owe_finish) rec.FinishOwed.push_back(tx.transaction_id);
    GrantedTransactions::Bound(rec);
    record_.Write();
    PlayerData::Save();
  });
  log::Info(kOwner, "granted '" + tx.product_id + "'");
  return true;
}

void PurchaseController::FinishWithServer(const std::string& transaction_id) {
  verifier_.Finish(transaction_id, [this, alive = alive_, transaction_id](bool ok) {
    if (!*alive || !ok) return;
    auto& owed = record_.Get().FinishOwed;
    std::erase(owed, transaction_id);
    record_.Save();
  });
}

void PurchaseController::ResumeUnfinished() {
  for (const std::string& tid : std::vector<std::string>(record_.Get().FinishOwed)) FinishWithServer(tid);
  const auto open = store_.Unfinished();
  if (open.empty() || resuming_) return;
  resuming_ = true;
  auto left = std::make_shared<std::size_t>(open.size());
  for (const auto& tx : open) {
    // Granted before a kill but not finished: finish only.
    if (WasGranted(tx.transaction_id)) {
      store_.Finish(tx.transaction_id);
      if (--*left == 0) resuming_ = false;
      continue;
    }
    Verify(tx, Origin::Resume, [this, alive = alive_, left](std::optional<PurchaseFailure>) {
      if (*alive && --*left == 0) resuming_ = false;
    });
  }
}

void PurchaseController::RestorePurchases(std::function<void(int)> done) {
  const std::string account = account_ ? account_() : std::string();
  store_.Restore(account, [this, alive = alive_, done](std::vector<store::StoreTransaction> owned) {
    if (!*alive) return;
    if (owned.empty()) {
      if (done) done(0);
      return;
    }
    auto left = std::make_shared<std::size_t>(owned.size());
    auto granted = std::make_shared<int>(0);
    for (const auto& tx : owned) {
      if (WasGranted(tx.transaction_id) || ProductGrants::OwnsOneTime(tx.product_id)) {
        if (--*left == 0 && done) done(*granted);
        continue;
      }
      Verify(tx, Origin::Restore, [this, alive, tx, left, granted, done](std::optional<PurchaseFailure>) {
        if (!*alive) return;
        if (WasGranted(tx.transaction_id)) ++*granted;
        if (--*left == 0 && done) done(*granted);
      });
    }
  });
}

}  // namespace orv
