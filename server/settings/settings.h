#pragma once
// Server settings. Sources, later ones winning: built-in defaults, the settings file (JSON),
// ORVANTIS_* environment variables, command-line flags. Secrets (the token-signing key, the SMTP
// password) come only from the settings file or the environment and are never logged.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/codec.h"
#include "server/core/password_cost.h"
#include "server/core/rate_limiter.h"

namespace orv::server {

struct RateRules {
  BucketRule per_address{120, 20};        // every request, by client address
  BucketRule auth_per_address{30, 0.5};   // /auth/v1 calls, by client address
  BucketRule signup_per_address{10, 1.0 / 60};  // new accounts, by client address
  BucketRule signin_per_account{10, 1.0 / 60};  // failed e-mail sign-ins, by e-mail and address group
  BucketRule reset_per_account{3, 1.0 / 600};   // reset requests, by e-mail and address group
  BucketRule reset_mails_per_account{10, 1.0 / 3600};  // reset requests, by e-mail from anywhere
  BucketRule functions_per_account{60, 5};      // cloud-function calls, by uid
  BucketRule saves_per_account{6, 1.0 / 10};    // "saveCloudSave", by uid
  BucketRule analytics_per_account{20, 1};      // POST /analytics batches, by uid
};

struct MailSettings {
  std::string smtp_url;       // "smtp://host:587" or "smtps://host:465"; empty: outbox only
  std::string smtp_user;
  std::string smtp_password;  // secret
  std::string from = "Orvantis <no-reply@orvantis.invalid>";
  std::string outbox_file;    // mails appended here for an operator (owner-only), when set
};

struct ServerSettings {
  std::string listen_host = "127.0.0.1";
  int listen_port = 8787;
  std::string database = "sqlite:var/orvantis.db";
  std::string settings_file;
  std::string config_file;  // the values served by GET /config
  std::string events_file;  // the event schedule (assets/server/events.json); empty: the built-in values
  std::string products_file;  // the store's products and price bands (assets/store/products.json)
  // Secret: the key the store signs receipts with. Empty: purchases cannot be verified.
  Bytes store_receipt_key;
  int threads = 8;  // workers for handlers that wait on the store
  int write_threads = 32;  // for handlers that wait on a durable write (cloud saves)
  // An acknowledged cloud save survives a crash of the server process ("process": committed to the
  // database's log, flushed with the next checkpoint or flushed write) or of the machine too
  // ("machine": each group commit waits for the disk).
  bool saves_flushed = false;

  // The wire. Every limit here holds per server process.
  int io_threads = 2;        // threads carrying every connection
  int hash_threads = 2;      // concurrent password hashes, for the whole process
  int hash_queue = 16;       // hashing requests waiting beyond those; more are told to retry
  // /analytics handlers, apart from the write lane. On SQLite they only check and hand over; on
  // PostgreSQL each waits for its batch's write, so these are the batches written at once.
  int analytics_threads = 16;
  int analytics_queue = 256;   // batches waiting for them, and handed over uncommitted: more are told to retry
  int max_connections = 10000;
  std::size_t max_header_bytes = 16 * 1024;
  std::int64_t header_timeout_ms = 10000;  // first byte to last header line
  std::int64_t body_timeout_ms = 30000;
  std::int64_t idle_timeout_ms = 60000;    // a kept-alive connection between requests

  Bytes token_key;  // secret; at least 32 bytes
  std::int64_t id_token_ttl_seconds = 3600;
  std::int64_t refresh_token_ttl_seconds = 365LL * 24 * 3600;
  // A rotated refresh token presented again within this window is honoured again, however often,
  // while no token rotated after it was used (its replies were lost: a bad connection, or a client
  // killed before it stored the answer and started again days later); other reuse revokes the
  // family.
  std::int64_t refresh_reuse_grace_seconds = 7 * 24 * 3600;
  std::int64_t reset_token_ttl_seconds = 3600;
  std::string public_url = "http://127.0.0.1:8787";  // base of links in mails
  PasswordCost password_cost = PasswordCost::Interactive();

  // GET /time country: from this request header, only when the peer is a trusted proxy.
  std::string country_header;  // e.g. "CF-IPCountry"; empty: never read
  std::string client_ip_header = "X-Forwarded-For";
  std::vector<std::string> trusted_proxies;  // peer addresses whose headers are believed
  std::string default_country = "XX";

  std::size_t max_body_bytes = 1024 * 1024;
  std::size_t max_bodies_bytes = 256 * 1024 * 1024;  // every body being read or handled, together
  std::size_t max_payload_chars = 819200;
  RateRules rates;
  MailSettings mail;
  bool log_requests = false;
};

struct SettingsResult {
  ServerSettings settings;
  std::string error;             // non-empty: the server must not start
  std::vector<std::string> notes;  // lines for the log (no secrets)
  bool generated_key = false;
};

// Reads every source. env is a lookup (tests pass their own); argv without the program name.
// When no key is configured and a settings file is named, a new key is generated and written
// to that file with mode 0600; without a file the key lives only in this process.
SettingsResult LoadSettings(const std::vector<std::string>& args,
                            const std::function<std::optional<std::string>(const std::string&)>& env);

// Writes the settings file with owner-only permissions (atomically: temp file and rename),
// keeping every member it already holds and setting `key` to `value`.
bool WriteSettingsMember(const std::string& path, const std::string& key, const std::string& value,
                         std::string* error);

// The settings as log lines with every secret left out.
std::vector<std::string> DescribeSettings(const ServerSettings& s);

// "host:port"; false on anything else (the port 0 to 65535).
bool ParseListen(const std::string& text, std::string& host, int& port);

}  // namespace orv::server
