// The SQL executor on PostgreSQL: the store's pooled connections with their deadlines
// (postgres_pool.h: a lease and a statement that take too long fail as StorageUnavailable, a stale
// connection is replaced and the call runs once more), one transaction per write (a read runs its
// statements alone), `{LOCK}` as FOR UPDATE (and the other tokens of sql_db.h), `?` numbered as $1, $2, ..., every statement prepared
// once per connection, values read back as text.
#include <pqxx/pqxx>

#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

#include "engine/platform/codec.h"
#include "server/storage/postgres_pool.h"
#include "server/storage/sql_db.h"

namespace orv::server {
namespace {

// The dialect's tokens (sql_db.h).
const std::pair<const char*, const char*> kPostgresSpellings[] = {
    {"{LOCK}", " FOR UPDATE"},
    {"{SHARE}", " FOR SHARE"},
    {"{TRUE}", "TRUE"},
    {"{FALSE}", "FALSE"},
    {"{NOW_MS}", "(EXTRACT(EPOCH FROM now()) * 1000)::BIGINT"},
};

std::string Translate(const char* sql) {
  std::string out;
  int n = 0;
  for (const char* p = sql; *p; ++p) {
    if (*p == '?') {
      out += '$';
      out += std::to_string(++n);
    } else if (*p == '{') {
      bool spelled = false;
      for (const auto& [token, spelling] : kPostgresSpellings)
        if (std::strncmp(p, token, std::strlen(token)) == 0) {
          out += spelling;
          p += std::strlen(token) - 1;
          spelled = true;
          break;
        }
      if (!spelled) out.push_back(*p);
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
  if (const auto* b = std::get_if<SqlBlob>(&v)) return "\\x" + codec::HexLower(AsBytes(b->bytes));  // bytea's text form
  return {};
}

// Every statement text seen, translated and named once for the process.
class Statements {
 public:
  struct Named {
    std::string name, sql;
  };
  const Named& Of(const char* sql) {
    const std::string key(sql);
    {
      std::shared_lock lock(mu_);
      if (auto it = by_text_.find(key); it != by_text_.end()) return it->second;
    }
    std::unique_lock lock(mu_);
    auto [it, added] = by_text_.try_emplace(key);
    if (added) it->second = {"orv_sql_" + std::to_string(by_text_.size()), Translate(sql)};
    return it->second;  // references into an unordered_map stay valid as it grows
  }

 private:
  std::shared_mutex mu_;
  std::unordered_map<std::string, Named> by_text_;
};

class PgTx final : public SqlTx {
 public:
  PgTx(pqxx::transaction_base& w, PgSlot& slot, Statements& statements) : w_(w), slot_(slot), statements_(statements) {}

  std::vector<SqlRow> Query(const char* sql, std::initializer_list<SqlValue> params) override {
    auto r = Run(sql, params);
    std::vector<SqlRow> rows;
    rows.reserve(r.size());
    for (const auto& row : r) {
      SqlRow out;
      out.values.reserve(row.size());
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
    const Statements::Named& s = statements_.Of(sql);
    slot_.Prepare(s.name, s.sql);
    std::vector<std::string> values;
    values.reserve(params.size());
    for (const SqlValue& v : params) values.push_back(Text(v));
    return w_.exec_prepared(s.name, pqxx::prepare::make_dynamic_params(values));
  }
  pqxx::transaction_base& w_;
  PgSlot& slot_;
  Statements& statements_;
};

class PostgresSqlDb final : public SqlDb {
 public:
  PostgresSqlDb(const std::string& address, int connections) : pool_(address, connections) { pool_.ConnectFirst(); }

  // Each statement on its own: one round trip instead of three (BEGIN, the statement, COMMIT).
  // A read transaction at READ COMMITTED gave each of its statements a snapshot of its own
  // anyway, so a read of several statements sees what it saw before.
  void Read(const std::function<void(SqlTx&)>& f) override {
    pool_.WithSlot([&](PgSlot& s) {
      pqxx::nontransaction w(*s.conn);
      PgTx tx(w, s, statements_);
      f(tx);
    });
  }
  void Write(const std::function<void(SqlTx&)>& f, Flush flush) override {
    pool_.WithSlot([&](PgSlot& s) {
      // Unflushed: the commit returns before its WAL is flushed (lost only with the database
      // server's crash). Set on the session, so only a change of kind costs a round trip.
      s.SynchronousCommit(flush == Flush::Flushed);
      pqxx::work w(*s.conn);
      PgTx tx(w, s, statements_);
      f(tx);
      w.commit();
    });
  }
  // Outside a transaction block the statement is a transaction of its own: one round trip, not
  // BEGIN and COMMIT around it.
  std::int64_t WriteOne(const char* sql, std::initializer_list<SqlValue> params, Flush flush) override {
    return pool_.WithSlot([&](PgSlot& s) {
      s.SynchronousCommit(flush == Flush::Flushed);
      pqxx::nontransaction w(*s.conn);
      PgTx tx(w, s, statements_);
      return tx.Exec(sql, params);
    });
  }

 private:
  PgPool pool_;
  Statements statements_;
};

}  // namespace

std::unique_ptr<SqlDb> OpenPostgresSqlDb(const std::string& address, int connections) {
  return std::make_unique<PostgresSqlDb>(address, connections);
}

}  // namespace orv::server
