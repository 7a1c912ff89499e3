#pragma once
// A store that really sells in-process: prices from the product catalogue in one currency, a
// confirmation step the host answers (a popup in the game, a script in tests), and receipts
// signed with the store's key, which comes from the host's settings (never from the game's
// code). Its ledger of open transactions and owned one-time products stands for the store's
// own records: it outlives an install of the game when the host keeps it.
#include <map>
#include <memory>
#include <set>

#include "engine/platform/codec.h"
#include "services/store/product_catalogue.h"
#include "services/store/store_service.h"

namespace orv::store {

struct StandInLedger {
  std::vector<StoreTransaction> open;
  std::map<std::string, std::vector<StoreTransaction>> owned;  // account -> one-time products bought
  // Called after every change, for a host that keeps the ledger.
  std::function<void(const StandInLedger&)> changed;

  std::string ToText() const;
  // Replaces the contents with the text's; false (and nothing changed) when it cannot be read.
  bool FromText(std::string_view text);
};

class StandInStore final : public StoreService {
 public:
  // Answers the confirmation: true pays, false cancels.
  using Confirmer = std::function<void(const StoreProduct&, std::function<void(bool confirmed)>)>;
  using NowMs = std::function<std::int64_t()>;

  StandInStore(ProductCatalogue catalogue, std::string currency, Bytes key, std::shared_ptr<StandInLedger> ledger,
               NowMs now);

  void SetConfirmer(Confirmer c) { confirmer_ = std::move(c); }
  // The next purchase fails after confirmation with this message (a declined card).
  void FailNextPurchase(std::string message) { fail_next_ = std::move(message); }

  void Initialize(std::function<void(bool ok)> ready) override;
  bool IsReady() const override { return ready_; }
  std::optional<StoreProduct> Product(const std::string& id) const override;
  void Purchase(const std::string& product_id, const std::string& account,
                std::function<void(PurchaseResult)> done) override;
  std::vector<StoreTransaction> Unfinished() const override { return ledger_->open; }
  void Finish(const std::string& transaction_id) override;
  void Restore(const std::string& account, std::function<void(std::vector<StoreTransaction>)> done) override;

 private:
  void Changed();

  ProductCatalogue catalogue_;
  std::string currency_;
  Bytes key_;
  std::shared_ptr<StandInLedger> ledger_;
  NowMs now_;
  Confirmer confirmer_;
  std::optional<std::string> fail_next_;
  bool ready_ = false;
  bool busy_ = false;
};

}  // namespace orv::store
