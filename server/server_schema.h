#pragma once
// The server's database schema: every store's tables (schema.h), in the order their pieces of one
// migration are applied.
#include "server/storage/schema.h"

namespace orv::server {

const DatabaseSchema& ServerSchema();

}  // namespace orv::server
