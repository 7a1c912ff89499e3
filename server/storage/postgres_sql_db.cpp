// The SQL executor on PostgreSQL: a pool of connections (made again when lost), one transaction per
// write (a read runs its statements alone), `{LOCK}` as FOR UPDATE, `?` numbered as $1, $2, ...,
// values read back as text.
#include <pqxx/pqxx>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "server/storage/sql_db.h"

namespace orv::server {
namespace {

std::string Translate(const char* sql) {
  std::string out;
  int n = 0;
  for (const char* p = sql; *p; ++p) {
    if (*p == '?') {
      out += '$';
      out += std::to_string(++n);
    } else if (std::strncmp(p, "{LOCK}", 6) == 0) {
      out += " FOR UPDATE";
      p += 5;
    } else out.push_back(*p);
  }
  return out;
}

std::string Text(const SqlValue& v) {
  if (const auto* x = std::get_if<std::int64_t>(&v)) return std::to_string(*x);
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", *d);
    return buf;
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

class PgTx final : public SqlTx {
 public:
  PgTx(pqxx::transaction_base& w, std::unordered_map<const char*, std::string>& cache) : w_(w), cache_(cache) {}

  std::vector<SqlRow> Query(const char* sql, std::initializer_list<SqlValue> params) override {
    auto r = Run(sql, params);
    std::vector<SqlRow> rows;
    rows.reserve(r.size());
    for (const auto& row : r) {
      SqlRow out;
      for (const auto& f : row) {
        if (f.is_null()) out.values.emplace_back(nullptr);
        else out.values.emplace_back(std::string(f.c_str(), f.size()));
      }
      rows.push_back(std::move(out));
    }
    return rows;
  }
  std::int64_t Exec(const char* sql, std::initializer_list<SqlValue> params) override {
    return static_cast<std::int64_t>(Run(sql, params).affected_rows());
  }
  void LockKey(const std::string& key) override {
    w_.exec_params("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", key);
  }

 private:
  pqxx::result Run(const char* sql, std::initializer_list<SqlValue> params) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) it = cache_.emplace(sql, Translate(sql)).first;
    std::vector<std::string> values;
    values.reserve(params.size());
    for (const SqlValue& v : params) values.push_back(Text(v));
    return w_.exec_params(it->second, pqxx::prepare::make_dynamic_params(values));
  }
  pqxx::transaction_base& w_;
  std::unordered_map<const char*, std::string>& cache_;
};

class PostgresSqlDb final : public SqlDb {
 public:
  PostgresSqlDb(std::string address, int connections) : address_(std::move(address)) {
    slots_.resize(static_cast<std::size_t>(std::max(1, connections)));
    for (std::size_t i = 0; i < slots_.size(); ++i) idle_.push_back(i);
    slots_[0].conn = Connect();
  }

  // Each statement on its own: one round trip instead of three (BEGIN, the statement, COMMIT).
  // A read transaction at READ COMMITTED gave each of its statements a snapshot of its own
  // anyway, so a read of several statements sees what it saw before.
  void Read(const std::function<void(SqlTx&)>& f) override {
    With([&](Slot& s) {
      pqxx::nontransaction w(*s.conn);
      PgTx tx(w, s.cache);
      f(tx);
    });
  }
  void Write(const std::function<void(SqlTx&)>& f, Flush flush) override {
    With([&](Slot& s) {
      pqxx::work w(*s.conn);
      // The commit returns before its WAL is flushed (lost only with the database server's crash).
      if (flush == Flush::Unflushed) w.exec0("SET LOCAL synchronous_commit TO OFF");
      PgTx tx(w, s.cache);
      f(tx);
      w.commit();
    });
  }

 private:
  struct Slot {
    std::unique_ptr<pqxx::connection> conn;
    std::unordered_map<const char*, std::string> cache;
  };

  std::unique_ptr<pqxx::connection> Connect() {
    try {
      return std::make_unique<pqxx::connection>(address_);
    } catch (const pqxx::broken_connection&) {
      // Never the address: it may hold a password.
      throw StorageError("cannot connect to the PostgreSQL database");
    }
  }

  void With(const std::function<void(Slot&)>& f) {
    std::size_t i = 0;
    {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [&] { return !idle_.empty(); });
      i = idle_.back();
      idle_.pop_back();
    }
    struct Back {
      PostgresSqlDb* self;
      std::size_t i;
      ~Back() {
        {
          std::lock_guard lock(self->mu_);
          self->idle_.push_back(i);
        }
        self->cv_.notify_one();
      }
    } back{this, i};
    Slot& s = slots_[i];
    try {
      if (!s.conn || !s.conn->is_open()) s.conn = Connect();
      f(s);
    } catch (const pqxx::broken_connection&) {
      s.conn.reset();
      throw StorageError("the PostgreSQL connection broke");
    } catch (const pqxx::sql_error& e) {
      throw StorageError(std::string("PostgreSQL: ") + e.what());
    } catch (const pqxx::failure& e) {
      s.conn.reset();
      throw StorageError(std::string("PostgreSQL: ") + e.what());
    }
  }

  std::string address_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Slot> slots_;
  std::vector<std::size_t> idle_;
};

}  // namespace

std::unique_ptr<SqlDb> OpenPostgresSqlDb(const std::string& address, int connections) {
  return std::make_unique<PostgresSqlDb>(address, connections);
}

}  // namespace orv::server
