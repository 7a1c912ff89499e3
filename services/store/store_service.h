#pragma once
// The app store as the game sees it: a product catalogue with localised prices, a purchase flow
// that the player confirms, transactions that stay open until the game has granted them, and the
// owned one-time products of an account for a new install. Completions run on the main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orv::store {

struct StoreProduct {
  std::string id;
  std::string price_text;  // localised, as the store shows it: "$0.99"
  std::string currency;    // ISO 4217
  std::int64_t price_micros = 0;
  bool consumable = true;
  bool available = true;
};

// A paid transaction with its signed receipt.
struct StoreTransaction {
  std::string transaction_id;
  std::string product_id;
  std::string receipt;
};

enum class PurchaseOutcome { Purchased, Cancelled, Failed, AlreadyOwned, Unknown };

struct PurchaseResult {
  PurchaseOutcome outcome = PurchaseOutcome::Failed;
  StoreTransaction transaction;  // set when purchased
  std::string message;           // why it failed, for the log
};

class StoreService {
 public:
  virtual ~StoreService() = default;

  // Loads the catalogue; `ready` runs once with whether the store can sell.
  virtual void Initialize(std::function<void(bool ok)> ready) = 0;
  virtual bool IsReady() const = 0;
  virtual std::optional<StoreProduct> Product(const std::string& id) const = 0;
  // Runs the store's own confirmation and payment for `account`; `done` runs exactly once.
  virtual void Purchase(const std::string& product_id, const std::string& account,
                        std::function<void(PurchaseResult)> done) = 0;
  // Paid transactions not finished yet (the game stopped before its grant), oldest first.
  virtual std::vector<StoreTransaction> Unfinished() const = 0;
  // The game has granted the transaction: the store stops handing it out.
  virtual void Finish(const std::string& transaction_id) = 0;
  // The account's owned one-time products, each as a transaction with its receipt.
  virtual void Restore(const std::string& account, std::function<void(std::vector<StoreTransaction>)> done) = 0;
};

}  // namespace orv::store
