/*
 * Runs the account operations as SQL on one main database, with separate analytics databases
 * touched only when a user is deleted. Lookups go through Read and the positional row readers
 * below; changes go through WriteOne when one statement is enough and through a Write transaction
 * when several must stand or fall together. Single-use tokens rest on conditional UPDATEs with
 * RETURNING, so the test and the mark are one statement and no earlier read has to stay true. The
 * object keeps no account state in memory, only its database handles.
 */
#include "server/auth/account_store.h"

#include <variant>

namespace orv::server {
namespace {

// Tells a NULL column from a stored 0, which for a time such as used_ms are different answers. An
// index past the row's end throws.
bool IsNull(const SqlRow& r, std::size_t i) { return std::holds_alternative<std::nullptr_t>(r.values.at(i)); }

// Columns: uid, created_ms, disabled, email, secret_hash.
UserRecord ReadUser(const SqlRow& r) {
  // Columns are read by position, so the order here and in kUserColumns must change together. A
  // user without a password credential arrives with an empty email and password_hash, because the
  // query coalesces both.
  UserRecord u;
  u.uid = r.S(0);
  u.created_ms = r.I(1);
  u.disabled = r.I(2) != 0;
  u.email = r.S(3);
  u.password_hash = r.S(4);
  return u;
}

// Columns: token_hash, uid, family, created_ms, expires_ms, used_ms, revoked.
RefreshTokenRecord ReadRefresh(const SqlRow& r) {
  RefreshTokenRecord t;
  t.token_hash = r.S(0);
  t.uid = r.S(1);
  t.family = r.S(2);
  t.created_ms = r.I(3);
  t.expires_ms = r.I(4);
  // used_ms stays unset for a NULL column, which is how callers see that the token was not yet
  // rotated.
  if (!IsNull(r, 5)) t.used_ms = r.I(5);
  t.revoked = r.I(6) != 0;
  return t;
}

// Thrown inside a write to undo it: the e-mail was taken between the check and the insert.
struct EmailTaken {};

// The cast lets one integer read serve both databases, since PostgreSQL keeps the flag as a
// boolean.
const char* const kUserColumns =
    "SELECT u.uid, u.created_ms, CAST(u.disabled AS INTEGER), COALESCE(c.email, ''), COALESCE(c.secret_hash, '') ";
// The order ReadRefresh expects. ConsumeRefreshToken spells out its own list, which must keep the
// same seven positions.
const char* const kRefreshColumns =
    "token_hash, uid, family, created_ms, expires_ms, used_ms, CAST(revoked AS INTEGER)";

}  // namespace

// Takes ownership of all handles. With no analytics databases, DeleteUser relies on the
// analytics_batches table in the main one.
AccountStore::AccountStore(std::unique_ptr<SqlDb> db, std::vector<std::unique_ptr<SqlDb>> analytics)
    : db_(std::move(db)), analytics_(std::move(analytics)) {}

bool AccountStore::CreateUser(const UserRecord& user) {
  std::int64_t changed = 0;
  db_->Write([&](SqlTx& tx) {
    // An existing uid makes the insert change 0 rows instead of failing, and the existing row
    // keeps its values.
    changed = tx.Exec("INSERT INTO users(uid, created_ms, disabled) VALUES (?, ?, ?) ON CONFLICT(uid) DO NOTHING",
                      {user.uid, user.created_ms, std::int64_t{user.disabled}});
  });
  return changed == 1;
}

CredentialResult AccountStore::CreateUserWithEmail(const UserRecord& user) {
  CredentialResult result = CredentialResult::Ok;
  try {
    db_->Write([&](SqlTx& tx) {
      // Set again inside the body, so the answer belongs to this run of it and not to an earlier
      // one.
      result = CredentialResult::Ok;
      if (!tx.Query("SELECT 1 FROM credentials WHERE email = ?", {user.email}).empty()) {
        result = CredentialResult::EmailTaken;
        return;
      }
      // There is no conflict clause here: a uid already in use breaks the primary key and is not
      // reported as a CredentialResult.
      tx.Exec("INSERT INTO users(uid, created_ms, disabled) VALUES (?, ?, ?)",
              {user.uid, user.created_ms, std::int64_t{user.disabled}});
      // A writer in another process may have taken the e-mail meanwhile: the user goes too.
      if (tx.Exec("INSERT INTO credentials(uid, provider, email, secret_hash, created_ms) VALUES (?, 'password', ?, ?, ?) "
                  "ON CONFLICT DO NOTHING",
                  {user.uid, user.email, user.password_hash, user.created_ms}) != 1)
        throw EmailTaken{};
    });
  } catch (const EmailTaken&) {
    // `result` still holds Ok at this point, as the throw came after it was set, so the answer is
    // returned directly.
    return CredentialResult::EmailTaken;
  }
  return result;
}

std::optional<UserRecord> AccountStore::GetUser(const std::string& uid) {
  // The left join keeps a user who has no password credential; an inner join would report that
  // user as missing.
  static const std::string sql = std::string(kUserColumns) +
                                 "FROM users u LEFT JOIN credentials c ON c.uid = u.uid AND c.provider = 'password' "
                                 "WHERE u.uid = ?";
  std::optional<UserRecord> user;
  db_->Read([&](SqlTx& tx) {
    const auto rows = tx.Query(sql.c_str(), {uid});
    if (!rows.empty()) user = ReadUser(rows[0]);
  });
  return user;
}

std::optional<UserRecord> AccountStore::FindUserByEmail(const std::string& email) {
  static const std::string sql = std::string(kUserColumns) +
                                 "FROM credentials c JOIN users u ON u.uid = c.uid "
                                 "WHERE c.email = ? AND c.provider = 'password'";
  std::optional<UserRecord> user;
  db_->Read([&](SqlTx& tx) {
    const auto rows = tx.Query(sql.c_str(), {email});
    if (!rows.empty()) user = ReadUser(rows[0]);
  });
  return user;
}

CredentialResult AccountStore::LinkEmail(const std::string& uid, const std::string& email,
                                         const std::string& password_hash) {
  CredentialResult result = CredentialResult::Ok;
  db_->Write([&](SqlTx& tx) {
    // The user's row lock keeps two links of one user in order.
    if (tx.Query("SELECT 1 FROM users WHERE uid = ? {LOCK}", {uid}).empty()) {
      result = CredentialResult::NoSuchUser;
      return;
    }
    if (!tx.Query("SELECT 1 FROM credentials WHERE uid = ? AND provider = 'password'", {uid}).empty()) {
      result = CredentialResult::AlreadyLinked;
      return;
    }
    if (!tx.Query("SELECT 1 FROM credentials WHERE email = ?", {email}).empty()) {
      result = CredentialResult::EmailTaken;
      return;
    }
    // Under the user's lock, with no password credential found above, the conflict left to expect
    // is the e-mail's unique constraint, so 0 rows inserted means another writer took the address
    // after the check.
    result = tx.Exec("INSERT INTO credentials(uid, provider, email, secret_hash, created_ms) "
                     "VALUES (?, 'password', ?, ?, {NOW_MS}) ON CONFLICT DO NOTHING",
                     {uid, email, password_hash}) == 1
                 ? CredentialResult::Ok
                 : CredentialResult::EmailTaken;
  });
  return result;
}

bool AccountStore::SetPasswordHash(const std::string& uid, const std::string& password_hash) {
  // False when the uid has no password credential: this replaces a hash and never creates the
  // credential, which is LinkEmail's work.
  return db_->WriteOne("UPDATE credentials SET secret_hash = ? WHERE uid = ? AND provider = 'password'",
                       {password_hash, uid}, Flush::Flushed) == 1;
}

bool AccountStore::SetDisabled(const std::string& uid, bool disabled) {
  // The count is of rows matched, so setting the value a user already has still returns true.
  return db_->WriteOne("UPDATE users SET disabled = ? WHERE uid = ?", {std::int64_t{disabled}, uid}, Flush::Flushed) == 1;
}

void AccountStore::TouchSignIn(const std::string& uid, std::int64_t now_ms) {
  db_->WriteOne("UPDATE users SET last_sign_in_ms = ? WHERE uid = ?", {now_ms, uid}, Flush::Flushed);
}

bool AccountStore::DeleteUser(const std::string& uid, std::int64_t now_ms) {
  if (!analytics_.empty()) {
    bool exists = false;
    db_->Read([&](SqlTx& tx) { exists = !tx.Query("SELECT 1 FROM users WHERE uid = ?", {uid}).empty(); });
    // Leaving here keeps an unknown uid from getting a tombstone in the analytics databases.
    if (!exists) return false;
    // The analytics databases forget the account first, each of them (its batches may lie in
    // any): a crash between them then leaves no batch of a deleted account (at worst a live
    // account's later batches are refused).
    for (const auto& db : analytics_)
      db->Write([&](SqlTx& tx) {
        // The upsert makes a repeated deletion possible. If an attempt at 1000 stamps one database
        // and then stops, the user still exists in the main one, and a retry at 5000 passes the
        // check above and moves the time to 5000.
        tx.Exec("INSERT INTO tombstones(uid, deleted_ms) VALUES (?, ?) ON CONFLICT(uid) DO UPDATE SET deleted_ms = "
                "excluded.deleted_ms",
                {uid, now_ms});
        // In the same transaction as the tombstone, so no reader finds the batches gone without
        // the mark that keeps late ones out.
        tx.Exec("DELETE FROM analytics_batches WHERE uid = ?", {uid});
      });
  }
  bool deleted = false;
  db_->Write([&](SqlTx& tx) {
    deleted = false;
    // The row lock waits out a save or profile write checking for the user now.
    if (tx.Query("SELECT 1 FROM users WHERE uid = ? {LOCK}", {uid}).empty()) return;
    // Order matters: the bucket counts are lowered while event_members still has the user's rows.
    // With a bucket at 30 members the UPDATE leaves 29; run after the DELETE, its subquery would
    // be empty and the count would stay 30. Each statement is given the uid as its single
    // parameter, so an added one must have exactly one placeholder.
    static const char* const kDeletes[] = {
        "DELETE FROM credentials WHERE uid = ?", "DELETE FROM refresh_tokens WHERE uid = ?",
        "DELETE FROM reset_tokens WHERE uid = ?", "DELETE FROM mail_outbox WHERE uid = ?",
        "DELETE FROM cloud_saves WHERE uid = ?", "DELETE FROM player_profiles WHERE uid = ?",
        "DELETE FROM users WHERE uid = ?",
        // The member leaves its buckets' counts with its rows (a full count refuses a joiner).
        "UPDATE event_buckets SET members = members - 1 WHERE id IN (SELECT bucket_id FROM event_members WHERE uid = ?)",
        "DELETE FROM event_members WHERE uid = ?", "DELETE FROM event_results WHERE uid = ?",
        "DELETE FROM event_players WHERE uid = ?", "DELETE FROM event_seats WHERE uid = ?",
        // Batches stored beside the rest (PostgreSQL; SQLite before the analytics had files).
        "DELETE FROM analytics_batches WHERE uid = ?",
    };
    for (const char* sql : kDeletes) tx.Exec(sql, {uid});
    tx.Exec("INSERT INTO tombstones(uid, deleted_ms) VALUES (?, ?) ON CONFLICT(uid) DO UPDATE SET deleted_ms = "
            "excluded.deleted_ms",
            {uid, now_ms});
    // Reached only when the locked row was found. If another deletion finished after the first
    // check, the result is false.
    deleted = true;
  });
  return deleted;
}

std::optional<std::int64_t> AccountStore::TombstoneOf(const std::string& uid) {
  std::optional<std::int64_t> at;
  db_->Read([&](SqlTx& tx) {
    const auto rows = tx.Query("SELECT deleted_ms FROM tombstones WHERE uid = ?", {uid});
    if (!rows.empty()) at = rows[0].I(0);
  });
  return at;
}

void AccountStore::InsertRefreshToken(const RefreshTokenRecord& t) {
  // The row starts unused whatever t.used_ms holds. On a known hash the stored row wins, so
  // inserting it again cannot clear its used or revoked mark.
  db_->WriteOne(
      "INSERT INTO refresh_tokens(token_hash, uid, family, created_ms, expires_ms, used_ms, revoked) "
      "VALUES (?, ?, ?, ?, ?, NULL, ?) ON CONFLICT(token_hash) DO NOTHING",
      {t.token_hash, t.uid, t.family, t.created_ms, t.expires_ms, std::int64_t{t.revoked}}, Flush::Flushed);
}

std::optional<RefreshTokenRecord> AccountStore::ConsumeRefreshToken(const std::string& token_hash, std::int64_t now_ms) {
  // Of two callers with the same hash, the first sets used_ms and the second no longer matches. A
  // token whose expires_ms equals now_ms counts as expired. RETURNING gives values after the
  // update, so a literal NULL stands in for used_ms to show the record as it was before.
  static const std::string sql =
      "UPDATE refresh_tokens SET used_ms = ? WHERE token_hash = ? AND used_ms IS NULL AND revoked = {FALSE} "
      "AND expires_ms > ? RETURNING token_hash, uid, family, created_ms, expires_ms, NULL, CAST(revoked AS INTEGER)";
  std::optional<RefreshTokenRecord> consumed;
  db_->Write([&](SqlTx& tx) {
    const auto rows = tx.Query(sql.c_str(), {now_ms, token_hash, now_ms});
    consumed = rows.empty() ? std::nullopt : std::optional(ReadRefresh(rows[0]));
  });
  return consumed;
}

std::optional<RefreshTokenRecord> AccountStore::GetRefreshToken(const std::string& token_hash) {
  // No state is filtered: used, revoked and expired tokens come back too, so a caller can learn
  // why a consumption gave nullopt.
  static const std::string sql = std::string("SELECT ") + kRefreshColumns + " FROM refresh_tokens WHERE token_hash = ?";
  std::optional<RefreshTokenRecord> token;
  db_->Read([&](SqlTx& tx) {
    const auto rows = tx.Query(sql.c_str(), {token_hash});
    if (!rows.empty()) token = ReadRefresh(rows[0]);
  });
  return token;
}

std::optional<RefreshTokenRecord> AccountStore::ClaimRefreshReplay(const std::string& token_hash,
                                                                   const std::string& successor_hash, std::int64_t now_ms,
                                                                   std::int64_t grace_ms) {
  // The window includes its end: a token used at 10000 with a grace of 30000 can be claimed at
  // 40000 but not at 40001. A successor that was never stored does not block the claim, only one
  // with used_ms set. replayed_ms is written but not tested, which lets the claim repeat. The
  // casts give PostgreSQL a type for a subtraction of two bare parameters.
  static const std::string sql =
      std::string(
          "UPDATE refresh_tokens SET replayed_ms = ? "
          "WHERE token_hash = ? AND used_ms IS NOT NULL AND used_ms >= CAST(? AS BIGINT) - CAST(? AS BIGINT) "
          "AND revoked = {FALSE} AND expires_ms > ? "
          "AND NOT EXISTS (SELECT 1 FROM refresh_tokens AS later WHERE later.token_hash = ? "
          "AND later.used_ms IS NOT NULL) "
          "RETURNING ") +
      kRefreshColumns;
  std::optional<RefreshTokenRecord> claimed;
  db_->Write([&](SqlTx& tx) {
    // now_ms is bound three times, for the mark, the window and the expiry, in the order of the
    // placeholders.
    const auto rows = tx.Query(sql.c_str(), {now_ms, token_hash, now_ms, grace_ms, now_ms, successor_hash});
    claimed = rows.empty() ? std::nullopt : std::optional(ReadRefresh(rows[0]));
  });
  return claimed;
}

void AccountStore::RevokeRefreshFamily(const std::string& family) {
  // Covers the family's used tokens as well, so a rotated one can no longer be claimed as a
  // replay. Families from the user's other sign-ins are untouched.
  db_->WriteOne("UPDATE refresh_tokens SET revoked = {TRUE} WHERE family = ?", {family}, Flush::Flushed);
}

void AccountStore::RevokeUserRefreshTokens(const std::string& uid) {
  db_->WriteOne("UPDATE refresh_tokens SET revoked = {TRUE} WHERE uid = ?", {uid}, Flush::Flushed);
}

void AccountStore::InsertResetToken(const std::string& token_hash, const std::string& uid, std::int64_t created_ms,
                                    std::int64_t expires_ms) {
  db_->Write([&](SqlTx& tx) {
    // Shares the insert's transaction, so the earlier tokens go only if the new one is stored.
    tx.Exec("DELETE FROM reset_tokens WHERE uid = ?", {uid});
    tx.Exec("INSERT INTO reset_tokens(token_hash, uid, created_ms, expires_ms) VALUES (?, ?, ?, ?)",
            {token_hash, uid, created_ms, expires_ms});
  });
}

std::optional<std::string> AccountStore::ConsumeResetToken(const std::string& token_hash, std::int64_t now_ms) {
  std::optional<std::string> uid;
  db_->Write([&](SqlTx& tx) {
    // The same test-and-mark in one statement as for refresh tokens: a second call with the hash
    // finds used_ms set and gets nullopt.
    const auto rows = tx.Query(
        "UPDATE reset_tokens SET used_ms = ? WHERE token_hash = ? AND used_ms IS NULL AND expires_ms > ? RETURNING uid",
        {now_ms, token_hash, now_ms});
    uid = rows.empty() ? std::nullopt : std::optional(rows[0].S(0));
  });
  return uid;
}

std::int64_t AccountStore::PruneExpired(std::int64_t now_ms) {
  std::int64_t removed = 0;
  db_->Write([&](SqlTx& tx) {
    // A used refresh token that is neither revoked nor expired stays, because ClaimRefreshReplay
    // needs its row and its successor's. Reset tokens have no replay, so a used one goes at once.
    removed = tx.Exec("DELETE FROM refresh_tokens WHERE expires_ms <= ? OR revoked = {TRUE}", {now_ms});
    removed += tx.Exec("DELETE FROM reset_tokens WHERE expires_ms <= ? OR used_ms IS NOT NULL", {now_ms});
  });
  return removed;
}

}  // namespace orv::server
