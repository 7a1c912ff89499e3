/*
 * Builds the server's settings in layers: the settings file over the defaults, then the
 * environment, then the command line, each overriding the one before. Every value passes through
 * Apply, so one set of rules holds for all sources, and the first bad value ends loading with an
 * error. If no source gave a token-signing key, one is generated and, where a settings file is
 * named, written back to it. DescribeSettings turns the result into readable lines.
 */
#include "server/settings/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace orv::server {
namespace {

using Json = nlohmann::json;

// This is the least length accepted for either configured key and also the length of a generated
// one.
constexpr std::size_t kMinKeyBytes = 32;
constexpr const char* kKeyMember = "token_signing_key";

// Accepts a whole decimal number within lo to hi, both included. On failure out keeps its old
// value.
bool ParseInt(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  if (text.empty()) return false;
  std::size_t used = 0;
  try {
    const long long v = std::stoll(text, &used, 10);
    // stoll stops at the first character it cannot use, so for "12ms" used is 2 while the size is
    // 4, and the text is refused.
    if (used != text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
  } catch (...) {
    // stoll throws when there are no digits and when the number does not fit; both count as a
    // refusal.
    return false;
  }
}

// Splits at commas, trims spaces and tabs around each item and drops blank ones: "a, ,b c" gives
// "a" and "b c".
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ',')) {
    const auto b = item.find_first_not_of(" \t");
    const auto e = item.find_last_not_of(" \t");
    if (b != std::string::npos) out.push_back(item.substr(b, e - b + 1));
  }
  return out;
}

// A file that cannot be opened gives an empty object with exists false, which lets a first start
// name a file that is not there yet. Only contents that are not a JSON object give nullopt and an
// error.
std::optional<Json> ReadJsonFile(const std::string& path, bool& exists, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  exists = static_cast<bool>(in);
  if (!exists) return Json::object();
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions turned off, a syntax error comes back as a discarded value, which has to be
  // tested for.
  auto j = Json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "settings file " + path + " is not a JSON object";
    return std::nullopt;
  }
  return j;
}

bool IsCountryCode(const std::string& c) {
  return c.size() == 2 && c[0] >= 'A' && c[0] <= 'Z' && c[1] >= 'A' && c[1] <= 'Z';
}

// Applies one setting by name from any source; false with an error for a value it cannot take.
bool Apply(ServerSettings& s, const std::string& name, const Json& v, std::string& error) {
  // The pointer leads into v and is valid only as long as v is. Null means the error text has been
  // set.
  auto need_string = [&]() -> const std::string* {
    if (!v.is_string()) {
      error = "setting " + name + " must be a string";
      return nullptr;
    }
    return v.get_ptr<const std::string*>();
  };
  // Takes a JSON integer or its decimal text, because environment variables and flags arrive as
  // strings. A JSON 8.0 is a floating-point number and is refused. The target is written only on
  // success.
  auto need_int = [&](std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    if (v.is_number_integer() && v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= hi) {
      out = v.get<std::int64_t>();
      return true;
    }
    if (v.is_string() && ParseInt(v.get<std::string>(), lo, hi, out)) return true;
    error = "setting " + name + " must be an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
  };
  std::int64_t n = 0;
  if (name == "listen") {
    const auto* t = need_string();
    if (!t) return false;
    if (!ParseListen(*t, s.listen_host, s.listen_port)) {
      error = "listen address must be host:port";
      return false;
    }
  } else if (name == "database") {
    const auto* t = need_string();
    if (!t) return false;
    s.database = *t;
  } else if (name == "config") {
    const auto* t = need_string();
    if (!t) return false;
    s.config_file = *t;
  } else if (name == "events") {
    const auto* t = need_string();
    if (!t) return false;
    s.events_file = *t;
  } else if (name == "products") {
    const auto* t = need_string();
    if (!t) return false;
    s.products_file = *t;
  } else if (name == "store_receipt_key") {
    const auto* t = need_string();
    if (!t) return false;
    // The minimum is measured on the decoded bytes, so the shortest accepted key takes 44 Base64
    // characters with padding.
    auto key = codec::Base64Decode(*t);
    if (!key || key->size() < kMinKeyBytes) {
      error = "store_receipt_key must be Base64 of at least 32 bytes";
      return false;
    }
    s.store_receipt_key = std::move(*key);
  } else if (name == "threads") {
    if (!need_int(1, 256, n)) return false;
    // The range check keeps n within an int, so the cast loses nothing; this holds for the other
    // int settings too.
    s.threads = static_cast<int>(n);
  } else if (name == "write_threads") {
    if (!need_int(1, 1024, n)) return false;
    s.write_threads = static_cast<int>(n);
  } else if (name == "save_durability") {
    const auto* t = need_string();
    if (!t) return false;
    if (*t != "process" && *t != "machine") {
      error = "save_durability must be process or machine";
      return false;
    }
    // True asks for saves that outlast a crash of the machine, false for saves that outlast a
    // crash of the process only.
    s.saves_flushed = *t == "machine";
  } else if (name == "io_threads") {
    if (!need_int(1, 64, n)) return false;
    s.io_threads = static_cast<int>(n);
  } else if (name == "hash_threads") {
    if (!need_int(1, 256, n)) return false;
    s.hash_threads = static_cast<int>(n);
  } else if (name == "hash_queue") {
    if (!need_int(1, 100000, n)) return false;
    s.hash_queue = static_cast<int>(n);
  } else if (name == "analytics_threads") {
    if (!need_int(1, 256, n)) return false;
    s.analytics_threads = static_cast<int>(n);
  } else if (name == "analytics_queue") {
    if (!need_int(1, 100000, n)) return false;
    s.analytics_queue = static_cast<int>(n);
  } else if (name == "max_connections") {
    if (!need_int(1, 1000000, n)) return false;
    s.max_connections = static_cast<int>(n);
  } else if (name == "max_header_bytes") {
    if (!need_int(1024, 1024 * 1024, n)) return false;
    s.max_header_bytes = static_cast<std::size_t>(n);
  } else if (name == "header_timeout_ms") {
    if (!need_int(100, 600000, n)) return false;
    s.header_timeout_ms = n;
  } else if (name == "body_timeout_ms") {
    if (!need_int(100, 600000, n)) return false;
    s.body_timeout_ms = n;
  } else if (name == "idle_timeout_ms") {
    if (!need_int(100, 3600000, n)) return false;
    s.idle_timeout_ms = n;
  } else if (name == kKeyMember) {
    const auto* t = need_string();
    if (!t) return false;
    auto key = codec::Base64Decode(*t);
    if (!key || key->size() < kMinKeyBytes) {
      error = std::string(kKeyMember) + " must be Base64 of at least 32 bytes";
      return false;
    }
    s.token_key = std::move(*key);
  } else if (name == "id_token_ttl_seconds") {
    if (!need_int(60, 24 * 3600, n)) return false;
    s.id_token_ttl_seconds = n;
  } else if (name == "refresh_token_ttl_seconds") {
    if (!need_int(3600, 10LL * 365 * 24 * 3600, n)) return false;
    s.refresh_token_ttl_seconds = n;
  } else if (name == "refresh_reuse_grace_seconds") {
    // Zero is allowed here, unlike for the token lifetimes around it.
    if (!need_int(0, 3600, n)) return false;
    s.refresh_reuse_grace_seconds = n;
  } else if (name == "reset_token_ttl_seconds") {
    if (!need_int(60, 7 * 24 * 3600, n)) return false;
    s.reset_token_ttl_seconds = n;
  } else if (name == "public_url") {
    const auto* t = need_string();
    if (!t) return false;
    // Trailing slashes are cut, however many there are, so the stored value never ends in one. A
    // value of slashes alone becomes empty, hence the empty test before back().
    s.public_url = *t;
    while (!s.public_url.empty() && s.public_url.back() == '/') s.public_url.pop_back();
  } else if (name == "password_ops_limit") {
    if (!need_int(1, 64, n)) return false;
    s.password_cost.ops_limit = static_cast<std::uint64_t>(n);
  } else if (name == "password_mem_limit") {
    // The upper bound is 4294967296, more than a 32-bit int holds, so the first factor has to be a
    // long long.
    if (!need_int(8192, 4LL * 1024 * 1024 * 1024, n)) return false;
    s.password_cost.mem_limit = static_cast<std::size_t>(n);
  } else if (name == "country_header") {
    const auto* t = need_string();
    if (!t) return false;
    s.country_header = *t;
  } else if (name == "client_ip_header") {
    const auto* t = need_string();
    if (!t) return false;
    s.client_ip_header = *t;
  } else if (name == "trusted_proxies") {
    // Clearing first makes a later source replace the list instead of adding to it: two entries in
    // the file and one in the environment leave one.
    s.trusted_proxies.clear();
    // Environment variables and flags give the list as one comma-separated string, the file as
    // either that or an array.
    if (v.is_string()) {
      s.trusted_proxies = SplitList(v.get<std::string>());
    } else if (v.is_array()) {
      for (const auto& e : v) {
        if (!e.is_string()) {
          error = "trusted_proxies must hold strings";
          return false;
        }
        s.trusted_proxies.push_back(e.get<std::string>());
      }
    } else {
      error = "trusted_proxies must be a list of addresses";
      return false;
    }
  } else if (name == "default_country") {
    const auto* t = need_string();
    if (!t) return false;
    // Lower-case letters are refused, not converted.
    if (!IsCountryCode(*t)) {
      error = "default_country must be two upper-case letters";
      return false;
    }
    s.default_country = *t;
  } else if (name == "max_body_bytes") {
    if (!need_int(4096, 64LL * 1024 * 1024, n)) return false;
    s.max_body_bytes = static_cast<std::size_t>(n);
  } else if (name == "max_bodies_bytes") {
    if (!need_int(64 * 1024, 64LL * 1024 * 1024 * 1024, n)) return false;
    s.max_bodies_bytes = static_cast<std::size_t>(n);
  } else if (name == "max_payload_chars") {
    if (!need_int(1024, 16LL * 1024 * 1024, n)) return false;
    s.max_payload_chars = static_cast<std::size_t>(n);
  } else if (name == "rate_limits") {
    if (!v.is_object()) {
      error = "rate_limits must be an object";
      return false;
    }
    // Maps each member name to the rule it sets inside s. A limit that the object does not name
    // keeps the value it had.
    const std::pair<const char*, BucketRule*> rules[] = {
        {"per_address", &s.rates.per_address},
        {"auth_per_address", &s.rates.auth_per_address},
        {"signup_per_address", &s.rates.signup_per_address},
        {"signin_per_account", &s.rates.signin_per_account},
        {"reset_per_account", &s.rates.reset_per_account},
        {"reset_mails_per_account", &s.rates.reset_mails_per_account},
        {"functions_per_account", &s.rates.functions_per_account},
        {"saves_per_account", &s.rates.saves_per_account},
        {"analytics_per_account", &s.rates.analytics_per_account},
    };
    // Rules are stored one by one, so an error leaves the earlier ones changed. LoadSettings gives
    // up on any error, so such a half-applied set goes with a failed result.
    for (auto it = v.begin(); it != v.end(); ++it) {
      BucketRule* target = nullptr;
      for (const auto& [rname, rule] : rules)
        if (it.key() == rname) target = rule;
      const auto& r = it.value();
      // The order of the tests matters: a const object must not be indexed with a key it lacks,
      // and get<double> throws on a value that is not a number. A capacity of 0.5 is refused,
      // while a per_second of 0 is accepted.
      if (!target || !r.is_object() || !r.contains("capacity") || !r.contains("per_second") ||
          !r["capacity"].is_number() || !r["per_second"].is_number() || r["capacity"].get<double>() < 1 ||
          r["per_second"].get<double>() < 0) {
        error = "rate_limits." + it.key() + " must be {\"capacity\": >= 1, \"per_second\": >= 0} of a known limit";
        return false;
      }
      *target = BucketRule{r["capacity"].get<double>(), r["per_second"].get<double>()};
    }
  } else if (name == "smtp_url") {
    const auto* t = need_string();
    if (!t) return false;
    // An empty URL passes and stands for no SMTP server, which DescribeSettings reports as outbox
    // only.
    if (!t->empty() && t->rfind("smtp://", 0) != 0 && t->rfind("smtps://", 0) != 0) {
      error = "smtp_url must start with smtp:// or smtps://";
      return false;
    }
    s.mail.smtp_url = *t;
  } else if (name == "smtp_user") {
    const auto* t = need_string();
    if (!t) return false;
    s.mail.smtp_user = *t;
  } else if (name == "smtp_password") {
    const auto* t = need_string();
    if (!t) return false;
    s.mail.smtp_password = *t;
  } else if (name == "mail_from") {
    const auto* t = need_string();
    if (!t) return false;
    s.mail.from = *t;
  } else if (name == "mail_outbox_file") {
    const auto* t = need_string();
    if (!t) return false;
    s.mail.outbox_file = *t;
  } else if (name == "log_requests") {
    // As text, "1" and "true" switch logging on and other strings switch it off.
    if (v.is_boolean()) s.log_requests = v.get<bool>();
    else if (v.is_string()) s.log_requests = v.get<std::string>() == "1" || v.get<std::string>() == "true";
    else {
      error = "log_requests must be true or false";
      return false;
    }
  } else {
    return true;  // unknown members of the file are left for newer builds
  }
  return true;
}

// The setting must be spelled exactly as Apply compares it. Apply accepts unknown names without an
// error, so a misspelt entry here or in kFlags would be dropped silently.
struct EnvName {
  const char* env;
  const char* setting;
};
// Secrets have environment names but no flags: a command line is visible to every local user.
constexpr EnvName kEnvNames[] = {
    {"ORVANTIS_LISTEN", "listen"},
    {"ORVANTIS_DB", "database"},
    {"ORVANTIS_CONFIG", "config"},
    {"ORVANTIS_EVENTS", "events"},
    {"ORVANTIS_PRODUCTS", "products"},
    {"ORVANTIS_STORE_RECEIPT_KEY", "store_receipt_key"},
    {"ORVANTIS_THREADS", "threads"},
    {"ORVANTIS_IO_THREADS", "io_threads"},
    {"ORVANTIS_HASH_THREADS", "hash_threads"},
    {"ORVANTIS_MAX_CONNECTIONS", "max_connections"},
    {"ORVANTIS_TOKEN_KEY", kKeyMember},
    {"ORVANTIS_PUBLIC_URL", "public_url"},
    {"ORVANTIS_COUNTRY_HEADER", "country_header"},
    {"ORVANTIS_CLIENT_IP_HEADER", "client_ip_header"},
    {"ORVANTIS_TRUSTED_PROXIES", "trusted_proxies"},
    {"ORVANTIS_DEFAULT_COUNTRY", "default_country"},
    {"ORVANTIS_SMTP_URL", "smtp_url"},
    {"ORVANTIS_SMTP_USER", "smtp_user"},
    {"ORVANTIS_SMTP_PASSWORD", "smtp_password"},
    {"ORVANTIS_MAIL_FROM", "mail_from"},
    {"ORVANTIS_MAIL_OUTBOX", "mail_outbox_file"},
    {"ORVANTIS_LOG_REQUESTS", "log_requests"},
};

struct FlagName {
  const char* flag;
  const char* setting;
};
// Each of these flags takes a value. LoadSettings handles --log-requests, which takes none, and
// --settings, which Apply does not know, apart from this table.
constexpr FlagName kFlags[] = {
    {"--listen", "listen"},
    {"--db", "database"},
    {"--config", "config"},
    {"--events", "events"},
    {"--products", "products"},
    {"--threads", "threads"},
    {"--io-threads", "io_threads"},
    {"--hash-threads", "hash_threads"},
    {"--max-connections", "max_connections"},
    {"--public-url", "public_url"},
    {"--country-header", "country_header"},
    {"--trusted-proxies", "trusted_proxies"},
    {"--default-country", "default_country"},
    {"--mail-outbox", "mail_outbox_file"},
};

}  // namespace

// Splits at the last colon, so a bracketed host may hold colons itself: "[a:b]:80" gives host
// "a:b" and port 80. Host and port are written only on success.
bool ParseListen(const std::string& text, std::string& host, int& port) {
  const auto colon = text.rfind(':');
  // A colon in first place would mean an empty host, so ":8080" is refused.
  if (colon == std::string::npos || colon == 0) return false;
  std::int64_t p = 0;
  // Port 0 is in range; a socket bound to it gets a free port from the system.
  if (!ParseInt(text.substr(colon + 1), 0, 65535, p)) return false;
  std::string h = text.substr(0, colon);
  // The size test keeps "[]" from turning into an empty host.
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  host = h;
  port = static_cast<int>(p);
  return true;
}

// Sets one member and keeps the others by reading the file, changing the object and writing it all
// out again. The new text goes to a temporary file that is then renamed over the old one, so a
// reader sees either the old contents or the new, never a part. The error pointer may be null.
bool WriteSettingsMember(const std::string& path, const std::string& key, const std::string& value,
                         std::string* error) {
  bool exists = false;
  std::string err;
  auto j = ReadJsonFile(path, exists, err);
  if (!j) {
    if (error) *error = err;
    return false;
  }
  (*j)[key] = value;
  const std::string text = j->dump(2) + "\n";
  // The temporary file sits beside the target because rename cannot cross file systems. The
  // process id keeps two servers from writing to the same one.
  const std::string tmp = path + ".tmp." + std::to_string(::getpid());
  // The text can hold a signing key, so the file is closed to other users from the moment it is
  // created.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = "cannot write " + tmp + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0600);  // an old temp file of the same name keeps its mode through O_TRUNC
  std::size_t off = 0;
  bool ok = true;
  // One write may take only part of the text: of 100 bytes with 60 written, the next round starts
  // at 60 and offers 40. A signal before any byte was written is no failure, so that call is
  // repeated.
  while (off < text.size()) {
    const ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    off += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on a file without its contents.
  ok = ok && ::fsync(fd) == 0;
  // The close stands first in the expression so that it also runs after a failed write, and its
  // own failure counts too.
  ok = (::close(fd) == 0) && ok;
  // The rename is tried only after a complete write, so on failure the old settings file is still
  // whole and just the temporary one is removed.
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

// Success shows as an empty error in the result. On failure the settings may be partly filled, so
// the caller has to look at the error before using them. The environment is read through the
// function passed in.
SettingsResult LoadSettings(const std::vector<std::string>& args,
                            const std::function<std::optional<std::string>(const std::string&)>& env) {
  SettingsResult r;
  ServerSettings& s = r.settings;

  // Flags first into a list, so the file they name is read before they are applied over it.
  std::vector<std::pair<std::string, std::string>> flag_values;
  std::vector<std::string> proxies_from_flags;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // This flag stands alone; on the common path below it would take the next argument as its
    // value.
    if (a == "--log-requests") {
      flag_values.emplace_back("log_requests", "true");
      continue;
    }
    std::string name = a, value;
    bool has_value = false;
    // Only the first equals sign splits, so "--db=a=b" gives the name "--db" and the value "a=b".
    if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      has_value = true;
    }
    const char* setting = nullptr;
    if (name == "--settings") setting = "settings";
    for (const auto& f : kFlags)
      if (name == f.flag) setting = f.setting;
    // An unknown flag stops the start, unlike an unknown member of the file, which Apply lets
    // pass.
    if (!setting) {
      r.error = "unknown argument " + a;
      return r;
    }
    if (!has_value) {
      if (i + 1 >= args.size()) {
        r.error = "missing value after " + a;
        return r;
      }
      // Moving i on uses up the value, so the loop does not read it as a flag. It is taken as it
      // stands, even if it begins with dashes.
      value = args[++i];
    }
    // The file's path is needed before the other flags are applied, so it is stored at once. If a
    // flag is repeated, the last one wins.
    if (std::string(setting) == "settings") s.settings_file = value;
    else flag_values.emplace_back(setting, value);
  }
  // The variable counts only when no flag named the file.
  if (s.settings_file.empty())
    if (auto e = env("ORVANTIS_SETTINGS")) s.settings_file = *e;

  bool key_from_file = false;
  if (!s.settings_file.empty()) {
    bool exists = false;
    auto j = ReadJsonFile(s.settings_file, exists, r.error);
    if (!j) return r;
    for (auto it = j->begin(); it != j->end(); ++it)
      if (!Apply(s, it.key(), it.value(), r.error)) {
        r.error = s.settings_file + ": " + r.error;
        return r;
      }
    // Noted before the environment is applied, so that a key from there is not taken for the
    // file's.
    key_from_file = !s.token_key.empty();
    if (key_from_file) {
      struct stat st {};
      // The mask 077 covers the rights of group and others: mode 0644 leaves 044 and is tightened,
      // mode 0600 leaves 0 and is not touched.
      if (::stat(s.settings_file.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        ::chmod(s.settings_file.c_str(), 0600);
        r.notes.push_back("settings file " + s.settings_file + " holds a secret and was readable by others; "
                          "its mode is now 0600");
      }
    }
  }
  // Values are wrapped as JSON strings, which is why Apply also takes numbers and lists as text.
  // The error gets the variable's name in front, so the operator knows which source to correct.
  for (const auto& e : kEnvNames)
    if (auto v = env(e.env))
      if (!Apply(s, e.setting, Json(*v), r.error)) {
        r.error = std::string(e.env) + ": " + r.error;
        return r;
      }
  // Flags come last and so override both the file and the environment.
  for (const auto& [setting, value] : flag_values)
    if (!Apply(s, setting, Json(value), r.error)) return r;

  // Apply refuses keys that are too short, so an empty key here means that no source gave one.
  if (s.token_key.empty()) {
    s.token_key = codec::RandomBytes(kMinKeyBytes);
    r.generated_key = true;
    if (!s.settings_file.empty()) {
      std::string err;
      // Failing to store the key is an error and not a note: the next start would generate another
      // key, and tokens signed with this one would no longer verify.
      if (!WriteSettingsMember(s.settings_file, kKeyMember, codec::Base64Encode(s.token_key), &err)) {
        r.error = "cannot store the new token-signing key: " + err;
        return r;
      }
      r.notes.push_back("generated a token-signing key and stored it in " + s.settings_file + " (mode 0600)");
    } else {
      r.notes.push_back("no settings file: generated a token-signing key for this process only; "
                        "id tokens will not survive a restart");
    }
  }
  return r;
}

std::vector<std::string> DescribeSettings(const ServerSettings& s) {
  std::vector<std::string> out;
  out.push_back("listen " + s.listen_host + ":" + std::to_string(s.listen_port) + ", " +
                std::to_string(s.io_threads) + " I/O threads, " + std::to_string(s.threads) + " workers, " + std::to_string(s.write_threads) + " writers (saves kept over a crash of the " +
                (s.saves_flushed ? "machine" : "process") + "), " +
                std::to_string(s.hash_threads) + " hashing threads, at most " + std::to_string(s.max_connections) +
                " connections");
  // A database server's address may carry a password (postgresql://user:pw@host): only a file
  // path is shown whole.
  const auto colon = s.database.find(':');
  const bool file = s.database.rfind("sqlite:", 0) == 0;
  out.push_back("database " + (file || colon == std::string::npos ? s.database : s.database.substr(0, colon) + "://..."));
  out.push_back("settings file " + (s.settings_file.empty() ? std::string("(none)") : s.settings_file));
  out.push_back("remote configuration " + (s.config_file.empty() ? std::string("(none)") : s.config_file));
  out.push_back("event schedule " + (s.events_file.empty() ? std::string("(built-in)") : s.events_file));
  // For the receipt key the line tells only whether one is set, never its value.
  out.push_back("store products " + (s.products_file.empty() ? std::string("(none)") : s.products_file) +
                (s.store_receipt_key.empty() ? ", no receipt key: purchases are refused" : ", receipt key set"));
  out.push_back("country from " + (s.country_header.empty() ? std::string("(default only)") : s.country_header) +
                ", default " + s.default_country + ", " + std::to_string(s.trusted_proxies.size()) +
                " trusted proxies");
  // The SMTP address is not printed, since such a URL can carry a user name and password.
  out.push_back("mail " + (s.mail.smtp_url.empty() ? std::string("outbox only") : std::string("via SMTP")) +
                (s.mail.outbox_file.empty() ? "" : ", outbox file " + s.mail.outbox_file));
  return out;
}

}  // namespace orv::server
