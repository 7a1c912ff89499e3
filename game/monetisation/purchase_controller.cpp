/*
 * Turns store transactions into grants that are noted by transaction id. A click, an unfinished
 * transaction found at start and a restore go through Verify before anything is granted, and
 * GrantOnce notes the id in record_ in the same flush as the contents. in_flight_ and resuming_
 * mark a running purchase and resume; a retry that meets either flag sets retry_owed_ and runs
 * later. Transactions whose product has no owner yet wait, in the store or in restore_waiting_,
 * until OwnerInstalled retries them. Start comes first, since it installs the store front once the
 * store has opened.
 */
#include "game/monetisation/purchase_controller.h"

#include <algorithm>
#include <utility>

#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "game/analytics/tracking_controller.h"
#include "game/monetisation/no_ads_pricing.h"
#include "wire/save/saved_keys.h"
#include "game/seams/store_hooks.h"
#include "game/state/local_save.h"
#include "game/state/player_data.h"
#include "game/monetisation/monetisation_saved_keys.h"

namespace orv {
namespace {

constexpr const char* kOwner = "PurchaseController";

}  // namespace

// Grants are appended, so the front of each list holds the oldest ids and those go first: two over
// kMaxKept drops the first two. Runs as the record's normaliser and again after each grant. An id
// that falls out no longer counts as granted here.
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

PurchaseController::PurchaseController(store::StoreService& store, ReceiptVerifier& verifier, Account account)
    : store_(store),
      verifier_(verifier),
      account_(std::move(account)),
      record_(MonetisationSavedKeys::kStoreGranted, kOwner, {.normalise = GrantedTransactions::Bound}) {
  owners_ = ProductGrants::OwnerInstalled.Connect([this](const std::string&) { OwnerInstalled(); });
  // A restored save may hold another band or lock: the no-ads offers show its product.
  save_replaced_ = LocalSave::Replaced.Connect([] { NoAdsPricing::OnSaveReplaced(); });
}

// Each pending callback holds its own share of this flag and tests it before touching a member.
PurchaseController::~PurchaseController() { *alive_ = false; }

void PurchaseController::Start() {
  store_.Initialize([this, alive = alive_](bool ok) {
    if (!*alive) return;
    if (!ok) {
      log::Warn(kOwner, "the store did not open; nothing can be bought this run");
      return;
    }
    // The hooks go in before ProductsReady, so that its listeners can already read prices. An
    // owner installed while the signal runs is ignored by OwnerInstalled, as started_ is still
    // false, but ResumeUnfinished below covers it.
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
    started_ = true;
    ResumeUnfinished();
  });
}

bool PurchaseController::WasGranted(const std::string& transaction_id) {
  return Contains(record_.Get().Granted, transaction_id);
}

bool PurchaseController::OnPurchaseClicked(const std::string& requested) {
  // A caller can pass the default no-ads id and still buy the product NoAdsPricing names now.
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
  // Nothing here could grant it now: no payment is asked.
  if (!ProductGrants::HasOwner(product)) {
    log::Warn(kOwner, "'" + product + "' has no owner to grant it now; no purchase");
    PurchaseFailed.Emit(product, PurchaseFailure::NotReady);
    return false;
  }
  const std::string account = account_ ? account_() : std::string();
  if (!store_.IsReady() || account.empty()) {
    PurchaseFailed.Emit(product, PurchaseFailure::NotReady);
    return false;
  }
  // Raised before the call: if the store answered at once, raising it afterwards would undo
  // EndRequest and block every later purchase.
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
  // Lowered before the signal, so a listener may buy again at once. The retry then meets
  // in_flight_ in RetryWaiting and is owed again.
  in_flight_ = false;
  if (failure) PurchaseFailed.Emit(product, *failure);
  if (retry_owed_ && !resuming_) {
    retry_owed_ = false;
    RetryWaiting();
  }
}

// Purchase and Resume finish the transaction with the store; Restore does not, and emits no
// purchase signals. done runs last, and a restore has to read the record afterwards, as an empty
// failure can also mean the goods were granted on another device.
void PurchaseController::Verify(store::StoreTransaction tx, Origin origin,
                                std::function<void(std::optional<PurchaseFailure>)> done) {
  verifier_.Verify(tx, [this, alive = alive_, tx, origin, done](VerifyAnswer a) {
    if (!*alive) return;
    const bool restore = origin == Origin::Restore;
    std::optional<PurchaseFailure> failure;
    switch (a.kind) {
      case VerifyAnswer::Kind::Verified: {
        if (!a.grant) {
          log::Info(kOwner, "'" + tx.product_id + "' was granted on another device already");
          if (!restore) {
            failure = PurchaseFailure::Pending;
            store_.Finish(tx.transaction_id);
          }
          break;
        }
        const Granting g = GrantOnce(tx, !restore);
        if (g == Granting::Waits) {
          // Paid and verified, but nothing granted it: left open with the store and not noted, so
          // it is granted once its owner is there (the server's answer stays the same until then).
          log::Warn(kOwner, "'" + tx.product_id + "' found no owner to grant it; it waits");
          failure = PurchaseFailure::Pending;
          break;
        }
        if (!restore) {
          // Finished only after the grant is flushed: a kill in between leaves the transaction
          // open, and ResumeUnfinished finds it noted and just finishes it.
          store_.Finish(tx.transaction_id);
          FinishWithServer(tx.transaction_id);
        }
        // No signals here, so a transaction that comes twice is tracked once.
        if (g == Granting::GrantedBefore) {
          if (!restore) failure = PurchaseFailure::Pending;
          break;
        }
        if (!restore) {
          const auto p = store_.Product(tx.product_id);
          // Micros are millionths: 4,990,000 is sent as 4.99. Without product data the currency is
          // empty and the price 0.
          TrackingController::PurchaseCompleted.Emit(tx.product_id, p ? p->currency : std::string(),
                                                     p ? static_cast<double>(p->price_micros) / 1e6 : 0.0,
                                                     tx.transaction_id);
          StoreEvents::PurchaseCompleted.Emit(tx.product_id);
          PurchaseSuccessful.Emit(tx.product_id);
        }
        break;
      }
      case VerifyAnswer::Kind::Refused:
        // The server will never take this receipt: the store stops offering it, nothing is granted.
        log::Warn(kOwner, "the server refused the receipt of '" + tx.product_id + "' (" + a.code + "); not granted");
        if (!restore) store_.Finish(tx.transaction_id);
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

// Waits means the transaction was not noted, so the same one can be tried again later.
PurchaseController::Granting PurchaseController::GrantOnce(const store::StoreTransaction& tx, bool owe_finish) {
  auto& rec = record_.Get();
  if (Contains(rec.Granted, tx.transaction_id)) return Granting::GrantedBefore;
  // The contents and the note of the grant reach the store in one flush: a kill leaves both or
  // neither. An owner that refuses wrote nothing, and the transaction is not noted.
  bool granted = false;
  PlayerData::Batch([&] {
    granted = ProductGrants::Grant(tx.product_id);
    if (!granted) return;
    rec.Granted.push_back(tx.transaction_id);
    // Kept until the server confirms the finish, so a failed call is repeated by a later
    // ResumeUnfinished.
    if (owe_finish) rec.FinishOwed.push_back(tx.transaction_id);
    GrantedTransactions::Bound(rec);
    record_.Write();
    PlayerData::Save();
  });
  if (!granted) return Granting::Waits;
  log::Info(kOwner, "granted '" + tx.product_id + "'");
  return Granting::Granted;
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
  // Loops over a copy, because an answer that arrives during the loop erases from the same list.
  for (const std::string& tid : std::vector<std::string>(record_.Get().FinishOwed)) FinishWithServer(tid);
  if (resuming_) {
    retry_owed_ = true;
    return;
  }
  auto open = store_.Unfinished();
  // One whose owner is not there is not even verified: it waits for the owner's install.
  std::erase_if(open, [this](const store::StoreTransaction& tx) {
    // A noted transaction stays in even without an owner, since it only needs finishing.
    return !WasGranted(tx.transaction_id) && !ProductGrants::HasOwner(tx.product_id);
  });
  if (open.empty()) return;
  resuming_ = true;
  // Holds the full count before the loop starts, so early answers cannot end the resume too soon.
  // With three open and one noted, it drops by one in the loop and the two answers bring it to 0.
  // A failed answer counts as well.
  auto left = std::make_shared<std::size_t>(open.size());
  for (const auto& tx : open) {
    // Granted before a kill but not finished: finish only.
    if (WasGranted(tx.transaction_id)) {
      store_.Finish(tx.transaction_id);
      if (--*left == 0) ResumeDone();
      continue;
    }
    Verify(tx, Origin::Resume, [this, alive = alive_, left](std::optional<PurchaseFailure>) {
      if (*alive && --*left == 0) ResumeDone();
    });
  }
}

// Mirrors EndRequest: an owed retry runs once neither a purchase nor a resume is under way.
void PurchaseController::ResumeDone() {
  resuming_ = false;
  if (retry_owed_ && !in_flight_) {
    retry_owed_ = false;
    RetryWaiting();
  }
}

void PurchaseController::OwnerInstalled() {
  // Installs in a row share one posted retry. Before Start has finished they need none, as its own
  // resume looks for owners.
  if (!started_ || retry_posted_) return;
  retry_posted_ = true;
  PostToMainThread([this, alive = alive_] {
    if (!*alive) return;
    retry_posted_ = false;
    RetryWaiting();
  });
}

void PurchaseController::RetryWaiting() {
  if (in_flight_ || resuming_) {
    retry_owed_ = true;
    return;
  }
  ResumeUnfinished();
  // The list is emptied before the loop, because RestoreOne may add to it again while these run.
  for (const auto& tx : std::exchange(restore_waiting_, {})) RestoreOne(tx, {});
}

// done gets true only when the transaction became granted after the first check; goods already
// owned or still waiting give false, which keeps them out of the restored count.
void PurchaseController::RestoreOne(const store::StoreTransaction& tx, std::function<void(bool)> done) {
  auto wait = [this](const store::StoreTransaction& t) {
    // Compared by id, so restoring twice leaves one waiting entry.
    const bool known = std::any_of(restore_waiting_.begin(), restore_waiting_.end(),
                                   [&](const store::StoreTransaction& w) { return w.transaction_id == t.transaction_id; });
    if (!known) restore_waiting_.push_back(t);
  };
  if (WasGranted(tx.transaction_id) || ProductGrants::OwnsOneTime(tx.product_id)) {
    if (done) done(false);
    return;
  }
  if (!ProductGrants::HasOwner(tx.product_id)) {
    wait(tx);
    if (done) done(false);
    return;
  }
  Verify(tx, Origin::Restore, [this, alive = alive_, tx, wait, done](std::optional<PurchaseFailure> f) {
    if (!*alive) return;
    const bool granted = WasGranted(tx.transaction_id);
    // Pending covers both a missing owner and a server out of reach; a refused receipt is not
    // kept.
    if (!granted && f == PurchaseFailure::Pending) wait(tx);
    if (done) done(granted);
  });
}

void PurchaseController::RestorePurchases(std::function<void(int)> done) {
  const std::string account = account_ ? account_() : std::string();
  store_.Restore(account, [this, alive = alive_, done](std::vector<store::StoreTransaction> owned) {
    if (!*alive) return;
    if (owned.empty()) {
      if (done) done(0);
      return;
    }
    // Of three owned, one already granted, one waiting and one new: left runs from 3 to 0 and done
    // gets 1, once.
    auto left = std::make_shared<std::size_t>(owned.size());
    auto granted = std::make_shared<int>(0);
    for (const auto& tx : owned)
      RestoreOne(tx, [left, granted, done](bool g) {
        if (g) ++*granted;
        if (--*left == 0 && done) done(*granted);
      });
  });
}

}  // namespace orv
