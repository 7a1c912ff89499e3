// How the store's start tells a damaged file from a passing fault: only damage moves the file
// aside; a full disk, an I/O error, a read-only file system or another process's lock keep the
// file, and play goes on over what could be read of it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/platform/main_thread.h"
#include "engine/platform/prefs.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A VFS over the default one whose files fail as a broken device does: each operation answers
// the code set for it (SQLITE_OK passes it through).
struct Faults {
  std::atomic<int> write{SQLITE_OK};
  std::atomic<int> read{SQLITE_OK};
  std::atomic<int> shm{SQLITE_OK};
  std::atomic<int> os_error{0};  // what the system says of the last failure, as errno
  void Clear() {
    write = read = shm = SQLITE_OK;
    os_error = 0;
  }
};
Faults g_faults;
sqlite3_vfs* g_real = nullptr;
constexpr const char* kFaultVfs = "orv-faults";

struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;
};
sqlite3_io_methods g_methods;

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int FaultOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* f = reinterpret_cast<FaultFile*>(file);
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  const int rc = g_real->xOpen(g_real, name, f->real, flags, out_flags);
  const sqlite3_io_methods* m = f->real->pMethods;
  f->base.pMethods = m ? &g_methods : nullptr;
  if (!m) return rc;
  static const bool filled = [m] {
    g_methods = *m;
    g_methods.iVersion = std::min(m->iVersion, 3);
    g_methods.xClose = [](sqlite3_file* x) { return Real(x)->pMethods->xClose(Real(x)); };
    g_methods.xRead = [](sqlite3_file* x, void* buf, int n, sqlite3_int64 at) {
      if (const int rc = g_faults.read.load()) return rc;
      return Real(x)->pMethods->xRead(Real(x), buf, n, at);
    };
    g_methods.xWrite = [](sqlite3_file* x, const void* buf, int n, sqlite3_int64 at) {
      if (const int rc = g_faults.write.load()) return rc;
      return Real(x)->pMethods->xWrite(Real(x), buf, n, at);
    };
    g_methods.xTruncate = [](sqlite3_file* x, sqlite3_int64 n) { return Real(x)->pMethods->xTruncate(Real(x), n); };
    g_methods.xSync = [](sqlite3_file* x, int fl) { return Real(x)->pMethods->xSync(Real(x), fl); };
    g_methods.xFileSize = [](sqlite3_file* x, sqlite3_int64* n) { return Real(x)->pMethods->xFileSize(Real(x), n); };
    g_methods.xLock = [](sqlite3_file* x, int l) { return Real(x)->pMethods->xLock(Real(x), l); };
    g_methods.xUnlock = [](sqlite3_file* x, int l) { return Real(x)->pMethods->xUnlock(Real(x), l); };
    g_methods.xCheckReservedLock = [](sqlite3_file* x, int* r) {
      return Real(x)->pMethods->xCheckReservedLock(Real(x), r);
    };
    g_methods.xFileControl = [](sqlite3_file* x, int op, void* arg) {
      return Real(x)->pMethods->xFileControl(Real(x), op, arg);
    };
    g_methods.xSectorSize = [](sqlite3_file* x) { return Real(x)->pMethods->xSectorSize(Real(x)); };
    g_methods.xDeviceCharacteristics = [](sqlite3_file* x) {
      return Real(x)->pMethods->xDeviceCharacteristics(Real(x));
    };
    g_methods.xShmMap = [](sqlite3_file* x, int page, int size, int extend, void volatile** out) {
      if (const int rc = g_faults.shm.load()) return rc;
      return Real(x)->pMethods->xShmMap(Real(x), page, size, extend, out);
    };
    g_methods.xShmLock = [](sqlite3_file* x, int off, int n, int fl) {
      return Real(x)->pMethods->xShmLock(Real(x), off, n, fl);
    };
    g_methods.xShmBarrier = [](sqlite3_file* x) { Real(x)->pMethods->xShmBarrier(Real(x)); };
    g_methods.xShmUnmap = [](sqlite3_file* x, int del) { return Real(x)->pMethods->xShmUnmap(Real(x), del); };
    g_methods.xFetch = [](sqlite3_file* x, sqlite3_int64 at, int n, void** p) {
      // No memory maps: every read goes through xRead, where its fault is.
      *p = nullptr;
      (void)x, (void)at, (void)n;
      return SQLITE_OK;
    };
    g_methods.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
    return true;
  }();
  (void)filled;
  return rc;
}

void RegisterFaultVfs() {
  static sqlite3_vfs vfs;
  static const bool done = [] {
    g_real = sqlite3_vfs_find(nullptr);
    vfs = *g_real;
    vfs.iVersion = std::min(g_real->iVersion, 3);
    vfs.zName = kFaultVfs;
    vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_real->szOsFile;
    vfs.xOpen = FaultOpen;
    vfs.pAppData = nullptr;
    // The default VFS's other calls read none of its own state from the vfs object but pAppData.
    vfs.pAppData = g_real->pAppData;
    vfs.xGetLastError = [](sqlite3_vfs*, int n, char* out) {
      if (const int e = g_faults.os_error.load()) return e;
      return g_real->xGetLastError(g_real, n, out);
    };
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  }();
  ASSERT_TRUE(done);
}

// A store of a guest and some rows, closed in order (its journal checkpointed away).
void MakeStore(const std::string& path) {
  auto store = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(store);
  for (int i = 0; i < 50; ++i) store->SetString("row" + std::to_string(i), std::string(500, 'a' + i % 26));
  store->SetInt("guest", 7);
  ASSERT_TRUE(store->Save());
  ASSERT_TRUE(store->WaitForCommits());
}

void Overwrite(const std::string& path, std::uintmax_t at, std::size_t n) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(at));
  f << std::string(n, '\x5a');
}

TEST(PreferenceRecovery, OnlyDamageMovesTheFileAndPassingFaultsPlayOnOverWhatWasRead) {
  RegisterFaultVfs();
  struct Case {
    const char* what;
    // Makes the fault; answers what ends it (space back, the other process gone).
    std::function<std::function<void()>(const std::string& path)> fault;
    bool moved;
    bool values_read;  // the store plays on over the file's values (a file moved aside: they are carried over)
    PreferenceStore::WriteFault cause;  // the cause the player is told while saves fail
  };
  using F = PreferenceStore::WriteFault;
  sqlite3* other = nullptr;
  const Case cases[] = {
      {"no space: the -shm cannot grow and nothing can be written",
       [](const std::string&) {
         g_faults.shm = SQLITE_IOERR_SHMSIZE;
         g_faults.write = SQLITE_FULL;
         g_faults.os_error = ENOSPC;
         return [] { g_faults.Clear(); };
       },
       false, true, F::NoSpace},
      {"an I/O error on every read",
       [](const std::string&) {
         g_faults.read = SQLITE_IOERR_READ;
         g_faults.os_error = EIO;
         return [] { g_faults.Clear(); };
       },
       false, false, F::Other},
      {"a read-only file system where the -shm cannot be made",
       [](const std::string&) {
         g_faults.shm = SQLITE_READONLY_CANTINIT;
         g_faults.write = SQLITE_READONLY;
         g_faults.os_error = EROFS;
         return [] { g_faults.Clear(); };
       },
       false, true, F::ReadOnly},
      {"locked by another process",
       [&other](const std::string& path) {
         EXPECT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET type = type;",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         return [&other] {
           sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
           sqlite3_close(other);
           other = nullptr;
         };
       },
       false, false, F::Locked},
      {"corrupt: one bad page",
       [](const std::string& path) {
         Overwrite(path, (fs::file_size(path) / 4096 / 2) * 4096, 4096);
         return [] {};
       },
       true, false, F::None},
      {"not a database",
       [](const std::string& path) {
         Overwrite(path, 0, 4096);
         return [] {};
       },
       true, false, F::None},
      {"a schema format the library does not know (a plain error, unreadable even read-only)",
       [](const std::string& path) {
         Overwrite(path, 44, 4);
         return [] {};
       },
       true, false, F::None},
      {"a write format the library does not know (read, but never written)",
       [](const std::string& path) {
         Overwrite(path, 18, 1);
         return [] {};
       },
       true, true, F::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    MakeStore(path);
    const auto end_fault = c.fault(path);
    auto opened = SqlitePreferenceStore::OpenOrRecover(path, 50, kFaultVfs);
    ASSERT_TRUE(opened.store);
    EXPECT_EQ(!opened.moved_aside.empty(), c.moved);
    EXPECT_EQ(fs::exists(path + ".unreadable"), c.moved);
    if (c.moved) {
      end_fault();
      EXPECT_FALSE(opened.unsaved);
      if (c.values_read) { EXPECT_EQ(opened.store->GetInt("guest"), 7) << "what still reads is carried over"; }
      continue;
    }
    EXPECT_TRUE(opened.unsaved);
    EXPECT_TRUE(opened.store->LastCommitFailed()) << "the player is told at once that nothing is saved";
    EXPECT_EQ(opened.store->LastWriteFault(), c.cause) << "and why";
    EXPECT_EQ(opened.store->GetInt("guest"), c.values_read ? 7 : 0);
    opened.store->SetInt("played", 1);
    ASSERT_TRUE(opened.store->Save());
    EXPECT_FALSE(opened.store->WaitForCommits()) << "no save lands while the fault lasts";
    EXPECT_EQ(opened.store->LastWriteFault(), c.cause) << "a failed retry keeps the cause";

    end_fault();
    opened.store->SetInt("played", 2);
    ASSERT_TRUE(opened.store->Save());
    // Over a file it could read, the store's saves land once the fault ends; over one it never
    // read it writes nothing, so the save it did not see is not overwritten.
    EXPECT_EQ(opened.store->WaitForCommits(), c.values_read);
    if (c.values_read) { EXPECT_EQ(opened.store->LastWriteFault(), F::None); }
    opened.store.reset();

    auto next = SqlitePreferenceStore::OpenOrRecover(path, 50, kFaultVfs);
    ASSERT_TRUE(next.store);
    EXPECT_FALSE(next.unsaved);
    EXPECT_TRUE(next.moved_aside.empty());
    EXPECT_EQ(next.store->GetInt("guest"), 7) << "the file was kept whole";
    EXPECT_EQ(next.store->GetInt("played"), c.values_read ? 2 : 0);
  }
  g_faults.Clear();
}

// A second damaged file does not replace the one set aside before, which may hold the game.
TEST(PreferenceRecovery, AFileSetAsideEarlierIsNotOverwritten) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  MakeStore(path);
  fs::rename(path, path + ".unreadable");
  MakeStore(path);
  Overwrite(path, 0, 4096);
  auto opened = SqlitePreferenceStore::OpenOrRecover(path);
  ASSERT_TRUE(opened.store);
  EXPECT_EQ(opened.moved_aside, path + ".unreadable.2");
  auto earlier = SqlitePreferenceStore::Open(path + ".unreadable");
  ASSERT_TRUE(earlier) << "the earlier file is whole";
  EXPECT_EQ(earlier->GetInt("guest"), 7);
}

// The earlier start that set a healthy file aside and could make nothing in its place (or left an
// empty file): the next start reads back the file set aside instead of beginning a fresh game.
TEST(PreferenceRecovery, AnEmptyStoreBesideAFileSetAsideTakesItsValuesBack) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> leave;
  };
  const Case cases[] = {
      {"no file in its place", [](const std::string&) {}},
      {"an empty file in its place", [](const std::string& path) { std::ofstream(path, std::ios::binary); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    MakeStore(path);
    fs::rename(path, path + ".unreadable");
    c.leave(path);
    auto opened = SqlitePreferenceStore::OpenOrRecover(path);
    ASSERT_TRUE(opened.store);
    EXPECT_EQ(opened.restored_values, 51u);
    EXPECT_EQ(opened.store->GetInt("guest"), 7);
    ASSERT_TRUE(opened.store->WaitForCommits());
    opened.store->SetInt("guest", 8);
    opened.store.reset();
    // Read back once: the store now holds the game, and its later values win.
    auto again = SqlitePreferenceStore::OpenOrRecover(path);
    ASSERT_TRUE(again.store);
    EXPECT_EQ(again.restored_values, 0u);
    EXPECT_EQ(again.store->GetInt("guest"), 8);
  }
}

// The data folder deleted while the game plays: commits into the unlinked file would vanish at
// exit. The store makes the file again with every value, whether the deletion is found at a frame
// or at the last wait before exit.
TEST(PreferenceRecovery, AFolderDeletedUnderThePlayIsMadeAgainWithEveryValue) {
  for (const bool at_a_frame : {true, false}) {
    SCOPED_TRACE(at_a_frame ? "found at a frame" : "found at exit");
    TempDir dir;
    const std::string folder = dir.File("data");
    const std::string path = folder + "/prefs.db";
    fs::create_directories(folder);
    auto store = SqlitePreferenceStore::Open(path);
    ASSERT_TRUE(store);
    store->HoldSavesWhile([] { return false; });
    store->SetInt("guest", 7);
    store->SetStringFrom("record", [] { return std::string("late text"); });
    ASSERT_TRUE(store->Save());
    ASSERT_TRUE(store->WaitForCommits());
    EXPECT_EQ(store->TimesRemade(), 0);

    fs::remove_all(folder);
    store->SetInt("played", 3);
    ASSERT_TRUE(store->Save());
    if (at_a_frame) PumpMainThread();
    EXPECT_TRUE(store->WaitForCommits());
    EXPECT_EQ(store->TimesRemade(), 1);
    EXPECT_FALSE(store->LastCommitFailed());
    store.reset();

    auto again = SqlitePreferenceStore::Open(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetInt("guest"), 7);
    EXPECT_EQ(again->GetInt("played"), 3);
    EXPECT_EQ(again->GetString("record"), "late text");
  }
}

}  // namespace
}  // namespace orv
