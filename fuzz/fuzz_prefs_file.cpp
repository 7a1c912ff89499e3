// The preference file as the client opens it. The first byte picks the form: even, the rest is
// rows of the store's own table, each column of any storage class SQLite keeps (keys of text or
// bytes, types and values of any class); odd, the rest is the file itself. Either way the store
// opens (a damaged file is set aside for a fresh one), and what it read it writes over: every key
// it holds takes a new value or is deleted, and the file opened again reads exactly those values.
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "engine/platform/prefs.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_quiet_log.h"

namespace {

using orv::SqlitePreferenceStore;
using Value = std::variant<std::string, std::int32_t, float>;

using Bytes = orv::fuzz::FuzzBytes;

const std::string& Dir() {
  static std::string dir;
  if (dir.empty()) {
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "orv-fuzz-prefs-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data()) ? tmpl : base.string();
    std::atexit([] { std::filesystem::remove_all(dir); });
  }
  return dir;
}

void Clear() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(Dir(), ec)) std::filesystem::remove_all(e.path(), ec);
}

// One column's value of the storage class the next byte picks.
void Bind(sqlite3_stmt* st, int column, Bytes& in) {
  const std::uint8_t kind = in.Byte() % 5;
  const std::string text = in.Text();
  switch (kind) {
    case 0: sqlite3_bind_null(st, column); break;
    case 1: {
      std::uint64_t v = 0;
      std::memcpy(&v, text.data(), std::min(text.size(), sizeof v));
      sqlite3_bind_int64(st, column, static_cast<sqlite3_int64>(v));
      break;
    }
    case 2: {
      double v = 0;
      std::memcpy(&v, text.data(), std::min(text.size(), sizeof v));
      sqlite3_bind_double(st, column, v);
      break;
    }
    case 3: sqlite3_bind_text(st, column, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT); break;
    default: sqlite3_bind_blob(st, column, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT); break;
  }
}

// A file with the store's own table (as the store makes it) holding the input's rows.
void WriteRows(const std::string& path, Bytes in) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)", nullptr,
               nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1, &st, nullptr);
  for (int row = 0; row < 64 && !in.rest.empty(); ++row) {
    for (int column = 1; column <= 3; ++column) Bind(st, column, in);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// What the store holds under `key`, by the getters alone.
Value ValueOf(const orv::PreferenceReader& p, const std::string& key) {
  const std::string sentinel("\x01none", 5);
  if (std::string s = p.GetString(key, sentinel); s != sentinel || p.GetString(key, "") == sentinel) return s;
  if (p.GetInt(key, INT_MIN) == p.GetInt(key, INT_MAX)) return p.GetInt(key, 0);
  const float a = p.GetFloat(key, 1.0f), b = p.GetFloat(key, 2.0f);
  ORV_FUZZ_CHECK(std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b));
  return a;
}

bool Same(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a)) return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Clear();
  const std::string path = Dir() + "/prefs.db";
  Bytes in{std::string_view(reinterpret_cast<const char*>(data + 1), size - 1)};
  if (data[0] % 2 == 0) {
    WriteRows(path, in);
  } else if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(in.rest.data(), 1, in.rest.size(), f);
    std::fclose(f);
  }

  std::map<std::string, Value> written;
  {
    SqlitePreferenceStore::Opened opened = SqlitePreferenceStore::OpenOrRecover(path);
    ORV_FUZZ_CHECK(opened.store != nullptr && !opened.unsaved);
    SqlitePreferenceStore& store = *opened.store;
    // Every key held takes a new value, of another type in turn.
    int n = 0;
    for (const std::string& key : store.Keys()) {
      ORV_FUZZ_CHECK(store.HasKey(key));
      (void)ValueOf(store, key);
      if (n++ % 4 == 3) {
        store.DeleteKey(key);
        continue;
      }
      Value next;
      switch (n % 3) {
        case 0: next = std::string("new ") + std::to_string(n); break;
        case 1: next = std::int32_t{n}; break;
        default: next = static_cast<float>(n) + 0.5f; break;
      }
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) store.SetString(key, v);
            else if constexpr (std::is_same_v<T, std::int32_t>) store.SetInt(key, v);
            else store.SetFloat(key, v);
          },
          next);
      written[key] = next;
    }
    store.SetString("fuzz.added", "kept");
    written["fuzz.added"] = std::string("kept");
    ORV_FUZZ_CHECK(store.Save() && store.WaitForCommits() && !store.LastCommitFailed());
  }
  const std::unique_ptr<SqlitePreferenceStore> again = SqlitePreferenceStore::Open(path);
  ORV_FUZZ_CHECK(again != nullptr);
  ORV_FUZZ_CHECK(again->Keys().size() == written.size());
  for (const auto& [key, value] : written) ORV_FUZZ_CHECK(again->HasKey(key) && Same(ValueOf(*again, key), value));
  return 0;
}
