#include "server/server_schema.h"

#include "server/analytics/analytics_store.h"
#include "server/auth/account_store.h"
#include "server/cloudsave/cloud_save_store.h"
#include "server/events/event_seat_store.h"
#include "server/events/event_store.h"
#include "server/mail/mail_store.h"
#include "server/profile/profile_store.h"
#include "server/purchases/purchase_store.h"

namespace orv::server {

// The order makes a fresh database's tables in the order of the files made before (the tombstones
// after the cloud saves), so its schema reads the same.
const DatabaseSchema& ServerSchema() {
  static const DatabaseSchema schema{
      {AccountStore::Schema(), MailStore::Schema(), CloudSaveStore::Schema(), AccountStore::TombstoneSchema(),
       ProfileStore::Schema(), EventStore::Schema(), EventSeatStore::Schema(), PurchaseStore::Schema(),
       AnalyticsStore::Schema()},
      {AnalyticsStore::FileSchema()},
  };
  return schema;
}

}  // namespace orv::server
