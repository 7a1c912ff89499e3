#pragma once
// Verified store transactions, one row each: the first verification records it for its account,
// later ones read it back; a consumable's row says when its grant was finished, so a receipt
// replayed after that (on any device) grants nothing. Rows stay when an account is deleted: a
// receipt must not become good again.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "server/storage/schema.h"
#include "server/storage/sql_db.h"

namespace orv::server {

struct PurchaseRecord {
  std::string transaction_id, uid, product_id, currency;
  bool consumable = true;
  std::int64_t price_micros = 0, purchased_ms = 0, verified_ms = 0;
  std::int64_t finished_ms = 0;  // 0: not finished
};

class PurchaseStore {
 public:
  static StoreSchema Schema();  // its table (schema.h)
  explicit PurchaseStore(std::unique_ptr<SqlDb> db) : db_(std::move(db)) {}

  // Records the transaction unless it is there; answers the stored row and whether this call
  // wrote it. Atomic across server processes (the primary key decides).
  PurchaseRecord Record(const PurchaseRecord& r, bool* inserted);
  std::optional<PurchaseRecord> Find(const std::string& transaction_id);
  // Marks the transaction finished once; the row as it stands after the call.
  std::optional<PurchaseRecord> Finish(const std::string& transaction_id, std::int64_t now_ms);
  // Per product of `products` (null: none, counted 0), the transactions recorded for `uid` with a
  // verification at or after `since_ms` (the server's clock, not the receipt's), in one read inside
  // a transaction of the database holding them.
  static constexpr std::size_t kCountedProducts = 6;
  using Products = std::array<const char*, kCountedProducts>;
  using Counts = std::array<std::int64_t, kCountedProducts>;
  static Counts CountVerifiedIn(SqlTx& tx, const std::string& uid, const Products& products, std::int64_t since_ms);

 private:
  std::unique_ptr<SqlDb> db_;
};

}  // namespace orv::server
