#pragma once
// Every purchase of the game: the buy buttons' request (one at a time, owned one-time products
// refused before payment, the cloud-save guards), the store's confirmation and payment, the game
// server's verification of the receipt and only then the grant: grant and the note that this
// transaction was granted in one flush, then the transaction is finished with the store and the
// server. A transaction paid but not granted (the game was killed, the server was away, its owner
// was not there or refused it) stays open and is taken up again at the next start or when a
// product's owner installs; a granted one is never granted again here, and a consumable finished
// on another device is not granted again there (the server says so).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "engine/platform/json_record.h"
#include "game/seams/product_grants.h"
#include "game/monetisation/receipt_verifier.h"
#include "game/state/stored_record.h"
#include "services/store/store_service.h"

namespace orv {

struct GrantedTransactions {
  std::vector<std::string> Granted;   // newest last, at most kMaxKept
  std::vector<std::string> FinishOwed;  // granted, the server not told yet
  static constexpr std::size_t kMaxKept = 512;
  // Drops empty and overlong ids and keeps the newest kMaxKept of each list (on every load).
  static void Bound(GrantedTransactions& g);
};
ORV_RECORD(GrantedTransactions, Granted, FinishOwed)

enum class PurchaseFailure { InFlight, Owned, Guarded, NotReady, Cancelled, Failed, Refused, Pending };

class PurchaseController {
 public:
  using Account = std::function<std::string()>;

  // A purchase the server verified and the game granted: product, currency, price, transaction.
  static inline Signal<std::string> PurchaseSuccessful;
  // A request that ended without a grant, and why.
  static inline Signal<std::string, PurchaseFailure> PurchaseFailed;
  // Cloud-save guards: true when a pending conflict was asked again (no purchase starts), true
  // while the save is being replaced or the account switches.
  static inline Hook<bool()> AskPendingConflict{"PurchaseController::AskPendingConflict"};
  static inline Hook<bool()> SaveBusy{"PurchaseController::SaveBusy"};
  // Shows a warning toast with the text of a localisation key.
  static inline Hook<void(const std::string& key)> Warn{"PurchaseController::Warn"};

  PurchaseController(store::StoreService& store, ReceiptVerifier& verifier, Account account);
  ~PurchaseController();
  PurchaseController(const PurchaseController&) = delete;
  PurchaseController& operator=(const PurchaseController&) = delete;

  // Opens the store; once it is up, installs the store front, announces the catalogue and takes
  // up the transactions left open.
  void Start();
  // The request of every buy button; true when a purchase started.
  bool OnPurchaseClicked(const std::string& product);
  bool InFlight() const { return in_flight_; }
  // The account's owned one-time products, granted once (a second install); `done` gets how many
  // were granted now. One whose owner is not there is granted when the owner installs.
  void RestorePurchases(std::function<void(int granted)> done = {});
  // Verifies and grants the store's open transactions and tells the server of owed finishes.
  void ResumeUnfinished();
  bool WasGranted(const std::string& transaction_id);

 private:
  enum class Origin { Purchase, Resume, Restore };
  enum class Granting { Granted, GrantedBefore, Waits };
  // `done` gets why nothing was granted, or nothing when it was.
  void Verify(store::StoreTransaction tx, Origin origin, std::function<void(std::optional<PurchaseFailure>)> done);
  Granting GrantOnce(const store::StoreTransaction& tx, bool owe_finish);
  void FinishWithServer(const std::string& transaction_id);
  void EndRequest(const std::string& product, std::optional<PurchaseFailure> failure);
  void ResumeDone();
  // An owner installed: the open transactions and the restores that waited are tried once the
  // current request or resume is over (one try for a burst of installs).
  void OwnerInstalled();
  void RetryWaiting();
  void RestoreOne(const store::StoreTransaction& tx, std::function<void(bool granted)> done);

  store::StoreService& store_;
  ReceiptVerifier& verifier_;
  Account account_;
  StoredRecord<GrantedTransactions> record_;
  std::vector<HookHandle> front_;
  ScopedConnection owners_, save_replaced_;
  std::vector<store::StoreTransaction> restore_waiting_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool in_flight_ = false;
  bool resuming_ = false;
  bool started_ = false;
  bool retry_posted_ = false;
  bool retry_owed_ = false;
};

}  // namespace orv
