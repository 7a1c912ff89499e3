#pragma once
// A fresh database for one input (or one kept for the process and cleared between inputs), with
// the stores of the accounts, the outbox and the cloud saves over its SQL handle. The stores read
// through connections of their own, so the database is a file (in memory where /dev/shm is
// there), removed with the object.
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
    MakeStores();
  }
  ~FuzzStores() {
    cleaners_.clear();
    DropStores();
    db.reset();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  // Deletes every row of the main file and the analytics files: the next input starts from an
  // empty store, as on a new one, without opening a database per input (its schema, its files,
  // their writers and checkpointers cost far more than an input's calls). The stores keep nothing
  // of their own between calls. Returns false when a file could not be emptied.
  bool Clear() {
    if (cleaners_.empty()) {
      cleaners_.push_back(std::make_unique<Cleaner>(dir + "/store.db"));
      for (int f = 0; f < SqliteDatabase::kAnalyticsFiles; ++f)
        cleaners_.push_back(std::make_unique<Cleaner>(SqliteDatabase::AnalyticsPathOf(dir + "/store.db", f)));
    }
    bool ok = true;
    for (const auto& c : cleaners_) ok = c->Run() && ok;
    return ok;
  }

  std::string dir;
  std::unique_ptr<SqliteDatabase> db;
  std::unique_ptr<AccountStore> accounts;
  std::unique_ptr<MailStore> outbox;
  std::unique_ptr<CloudSaveStore> saves;

 private:
  void MakeStores() {
    std::shared_ptr<SqlDb> handle = db->OpenSqlDb(1);
    accounts = std::make_unique<AccountStore>(std::make_unique<SharedSqlDb>(handle), db->OpenAnalyticsDbs(1));
    outbox = std::make_unique<MailStore>(std::make_unique<SharedSqlDb>(handle));
    saves = std::make_unique<CloudSaveStore>(std::make_unique<SharedSqlDb>(handle), db->SaveWriter());
  }
  void DropStores() {
    saves.reset();
    outbox.reset();
    accounts.reset();
  }
  // A connection of its own to one file that deletes every table's rows but the migrations' (the
  // schema stays as it is) and the row ids' counters.
  class Cleaner {
   public:
    explicit Cleaner(const std::string& path) {
      if (!std::filesystem::exists(path)) return;  // a file never made holds no rows
      if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        failed_ = true;
        return;
      }
      sqlite3_busy_timeout(db_, 5000);
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'schema_migrations'", -1,
                         &st, nullptr);
      sql_ = "BEGIN;";
      while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (name.rfind("sqlite_", 0) != 0 || name == "sqlite_sequence") sql_ += "DELETE FROM \"" + name + "\";";
      }
      sqlite3_finalize(st);
      sql_ += "COMMIT;";
    }
    ~Cleaner() { sqlite3_close(db_); }
    Cleaner(const Cleaner&) = delete;
    Cleaner& operator=(const Cleaner&) = delete;
    bool Run() {
      if (failed_) return false;
      if (!db_) return true;
      if (sqlite3_exec(db_, sql_.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
      sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
      return false;
    }

   private:
    sqlite3* db_ = nullptr;
    bool failed_ = false;
    std::string sql_;
  };
  std::vector<std::unique_ptr<Cleaner>> cleaners_;
};

}  // namespace orv::server
