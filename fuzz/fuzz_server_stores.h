#pragma once
// A fresh database for one input, with the stores of the accounts, the outbox and the cloud saves
// over its SQL handle. The stores read through connections of their own, so the database is a
// file (in memory where /dev/shm is there), removed with the object.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "server/auth/account_store.h"
#include "server/cloudsave/cloud_save_store.h"
#include "server/mail/mail_store.h"
#include "server/server_schema.h"
#include "server/storage/sql_db.h"
#include "server/storage/sqlite_database.h"

namespace orv::server {

struct FuzzStores {
  FuzzStores() {
    const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "orv-fuzz-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    db = SqliteDatabase::Open(dir + "/store.db", ServerSchema(), 1);
    std::shared_ptr<SqlDb> handle = db->OpenSqlDb(1);
    accounts = std::make_unique<AccountStore>(std::make_unique<SharedSqlDb>(handle), db->OpenAnalyticsDbs(1));
    outbox = std::make_unique<MailStore>(std::make_unique<SharedSqlDb>(handle));
    saves = std::make_unique<CloudSaveStore>(std::make_unique<SharedSqlDb>(handle), db->SaveWriter());
  }
  ~FuzzStores() {
    saves.reset();
    outbox.reset();
    accounts.reset();
    db.reset();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  std::string dir;
  std::unique_ptr<SqliteDatabase> db;
  std::unique_ptr<AccountStore> accounts;
  std::unique_ptr<MailStore> outbox;
  std::unique_ptr<CloudSaveStore> saves;
};

}  // namespace orv::server
