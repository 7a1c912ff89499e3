// The verified store transactions' table (schema.h): each transaction recorded once.
#include "server/purchases/purchase_store.h"

namespace orv::server {
namespace {

const SchemaStep kSteps[] = {
    {5, R"sql(
CREATE TABLE purchase_transactions (transaction_id TEXT PRIMARY KEY, uid TEXT NOT NULL, product_id TEXT NOT NULL,
  consumable INTEGER NOT NULL, price_micros {BIGINT} NOT NULL, currency TEXT NOT NULL, purchased_ms {BIGINT} NOT NULL,
  verified_ms {BIGINT} NOT NULL, finished_ms {BIGINT} NOT NULL);
CREATE INDEX purchase_transactions_uid ON purchase_transactions(uid, product_id);
)sql"},
};

}  // namespace

StoreSchema PurchaseStore::Schema() { return {"purchases", kSteps}; }

}  // namespace orv::server
