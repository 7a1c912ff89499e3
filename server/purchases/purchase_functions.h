#pragma once
// Purchases: "verifypurchase" judges a store receipt (the store's signature, the product, the
// price band of its currency, the account it was bought for) and records its transaction once;
// "finishpurchase" notes that the caller's game granted it. The client grants only on a
// verified answer whose `grant` is true.
#include <optional>
#include <string>

#include "engine/platform/codec.h"
#include "server/http/functions.h"
#include "server/purchases/purchase_store.h"
#include "services/store/product_catalogue.h"

namespace orv::server {

class PurchaseFunctions {
 public:
  // Without a key or a catalogue every receipt is refused with STORE_NOT_CONFIGURED.
  PurchaseFunctions(PurchaseStore& store, Bytes receipt_key, std::optional<store::ProductCatalogue> catalogue)
      : store_(store), key_(std::move(receipt_key)), catalogue_(std::move(catalogue)) {}
  void RegisterWith(FunctionRegistry& registry);

  FunctionReply Verify(const FunctionCall& call);
  FunctionReply Finish(const FunctionCall& call);

 private:
  PurchaseStore& store_;
  Bytes key_;
  std::optional<store::ProductCatalogue> catalogue_;
};

}  // namespace orv::server
