/*
 * Keeps one row per store transaction. Record and Finish pair a conditional write with a read of
 * the same row in one transaction, so the caller gets what is stored rather than what it sent.
 * CountVerifiedIn runs inside a transaction its caller already holds.
 */
#include "server/purchases/purchase_store.h"

namespace orv::server {
namespace {

// FromRow reads these columns by position, so the two must change together.
constexpr const char* kColumns =
    "SELECT transaction_id, uid, product_id, currency, consumable, price_micros, purchased_ms, verified_ms, "
    "finished_ms FROM purchase_transactions WHERE transaction_id = ?";

PurchaseRecord FromRow(const SqlRow& r) {
  PurchaseRecord p;
  p.transaction_id = r.S(0);
  p.uid = r.S(1);
  p.product_id = r.S(2);
  p.currency = r.S(3);
  p.consumable = r.I(4) != 0;
  p.price_micros = r.I(5);
  p.purchased_ms = r.I(6);
  p.verified_ms = r.I(7);
  p.finished_ms = r.I(8);
  return p;
}

}  // namespace

PurchaseRecord PurchaseStore::Record(const PurchaseRecord& r, bool* inserted) {
  PurchaseRecord out = r;
  db_->Write([&](SqlTx& tx) {
    // A new row starts with finished_ms 0 whatever the caller's record says. The statement reports
    // 1 row when it inserts and 0 on a conflict.
    const auto n = tx.Exec(
        "INSERT INTO purchase_transactions(transaction_id, uid, product_id, currency, consumable, price_micros, "
        "purchased_ms, verified_ms, finished_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0) "
        "ON CONFLICT (transaction_id) DO NOTHING",
        {r.transaction_id, r.uid, r.product_id, r.currency, std::int64_t{r.consumable ? 1 : 0}, r.price_micros,
         r.purchased_ms, r.verified_ms});
    if (inserted) *inserted = n == 1;
    const auto rows = tx.Query(kColumns, {r.transaction_id});
    if (!rows.empty()) out = FromRow(rows.front());
  });
  return out;
}

std::optional<PurchaseRecord> PurchaseStore::Find(const std::string& transaction_id) {
  std::optional<PurchaseRecord> out;
  db_->Read([&](SqlTx& tx) {
    const auto rows = tx.Query(kColumns, {transaction_id});
    if (!rows.empty()) out = FromRow(rows.front());
  });
  return out;
}

std::optional<PurchaseRecord> PurchaseStore::Finish(const std::string& transaction_id, std::int64_t now_ms) {
  std::optional<PurchaseRecord> out;
  db_->Write([&](SqlTx& tx) {
    // The finished_ms = 0 condition keeps the first finish time. An unknown id updates nothing,
    // and the read below then leaves the result empty.
    tx.Exec("UPDATE purchase_transactions SET finished_ms = ? WHERE transaction_id = ? AND finished_ms = 0",
            {now_ms, transaction_id});
    const auto rows = tx.Query(kColumns, {transaction_id});
    if (!rows.empty()) out = FromRow(rows.front());
  });
  return out;
}

PurchaseStore::Counts PurchaseStore::CountVerifiedIn(SqlTx& tx, const std::string& uid, const Products& products,
                                                     std::int64_t since_ms) {
  static_assert(kCountedProducts == 6, "the statement names six products");
  // A null product still has to fill its placeholder; the loop below skips it, so its count stays
  // 0.
  const auto id = [&](std::size_t i) { return std::string(products[i] ? products[i] : ""); };
  const auto rows = tx.Query(
      "SELECT product_id, COUNT(*) FROM purchase_transactions WHERE uid = ? AND product_id IN (?, ?, ?, ?, ?, ?) AND "
      "verified_ms >= ? GROUP BY product_id",
      {uid, id(0), id(1), id(2), id(3), id(4), id(5), since_ms});
  Counts out{};
  // Groups arrive in no set order and products without rows are absent, so counts are matched by
  // name. With products a, null, b and a single group b: 2, the first three counts are 0, 0, 2.
  for (const SqlRow& r : rows)
    for (std::size_t i = 0; i < kCountedProducts; ++i)
      if (products[i] && r.S(0) == products[i]) out[i] = r.I(1);
  return out;
}

}  // namespace orv::server
