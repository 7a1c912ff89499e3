// orvantis-server: serves until SIGINT or SIGTERM, then finishes running requests and exits.
//
//   orvantis-server --listen 127.0.0.1:8787 --db sqlite:var/orvantis.db --settings var/server-settings.json
//   orvantis-server outbox  [--db ...] [--settings ...]      the mail outbox, newest first
//   orvantis-server disable|enable|delete UID [--db ...]     account administration
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "engine/platform/log.h"
#include "server/game_server.h"
#include "server/server_schema.h"
#include "server/settings/settings.h"
#include "server/auth/account_store.h"
#include "server/mail/mail_store.h"
#include "server/storage/sql_db.h"
#include "server/storage/storage.h"

namespace {

// Keeps a variable that is set but empty apart from one that is not set at all.
std::optional<std::string> Env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

int Usage() {
  std::cerr << "usage: orvantis-server [--listen HOST:PORT] [--db sqlite:PATH] [--settings FILE] [--config FILE]\n"
               "                      [--threads N] [--io-threads N] [--hash-threads N] [--max-connections N]\n"
               "                      [--public-url URL] [--default-country CC]\n"
               "                      [--country-header NAME] [--trusted-proxies A,B] [--mail-outbox FILE]\n"
               "                      [--log-requests]\n"
               "       orvantis-server outbox [--db ...] [--settings FILE]\n"
               "       orvantis-server disable|enable|delete UID [--db ...] [--settings FILE]\n";
  return 2;
}

// Runs one command directly on the database, without starting a server. The exit status is 0 when
// done, 1 for an unknown user or a storage error, and 2 for bad usage or settings.
int Admin(const std::string& command, const std::vector<std::string>& rest) {
  std::string uid;
  std::vector<std::string> flags = rest;
  if (command != "outbox") {
    // The UID must come before the flags: "delete u1 --db X" gives uid "u1" and leaves "--db X"
    // for LoadSettings. Refusing a leading "--" keeps "delete --db X" from taking "--db" as the
    // user.
    if (flags.empty() || flags[0].rfind("--", 0) == 0) return Usage();
    uid = flags[0];
    flags.erase(flags.begin());
  }
  auto loaded = orv::server::LoadSettings(flags, Env);
  if (!loaded.error.empty()) {
    std::cerr << "orvantis-server: " << loaded.error << "\n";
    return 2;
  }
  try {
    auto database = orv::server::OpenDatabase(loaded.settings.database, orv::server::ServerSchema());
    if (command == "outbox") {
      orv::server::MailStore outbox(database->OpenSqlDb(1));
      // Prints up to 100 mails with their full bodies, because without SMTP this is where an
      // operator reads what to forward.
      for (const auto& m : outbox.RecentMail(100)) {
        // "pending" means only that sent_ms is empty, so mail that ran out of attempts shows that
        // way too, with its last error below.
        std::cout << "----- mail #" << m.id << (m.sent_ms ? " (sent)" : " (pending)") << "\nTo: " << m.recipient
                  << "\nSubject: " << m.subject << "\n\n"
                  << m.body << (m.last_error.empty() ? "" : "\n[last error: " + m.last_error + "]") << "\n";
      }
      return 0;
    }
    orv::server::AccountStore accounts(database->OpenSqlDb(1), database->OpenAnalyticsDbs(1));
    bool ok = false;
    // One call does both: the flag is true for "disable" and false for "enable".
    if (command == "disable" || command == "enable") ok = accounts.SetDisabled(uid, command == "disable");
    else if (command == "delete") ok = accounts.DeleteUser(uid, orv::clock::UnixMillis());
    std::cout << (ok ? "done" : "no such user") << "\n";
    return ok ? 0 : 1;
  } catch (const orv::server::StorageError& e) {
    std::cerr << "orvantis-server: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The comma operator drops Usage's 2 and returns 0, since help that was asked for is not an
  // error.
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) return Usage(), 0;
  // A command counts only as the first argument; otherwise the arguments go to LoadSettings as
  // server flags.
  if (!args.empty() && (args[0] == "outbox" || args[0] == "disable" || args[0] == "enable" || args[0] == "delete"))
    return Admin(args[0], std::vector<std::string>(args.begin() + 1, args.end()));

  auto loaded = orv::server::LoadSettings(args, Env);
  if (!loaded.error.empty()) {
    std::cerr << "orvantis-server: " << loaded.error << "\n";
    return 2;
  }
  for (const auto& n : loaded.notes) orv::log::Warn("Settings", n);
  for (const auto& line : orv::server::DescribeSettings(loaded.settings)) orv::log::Info("Settings", line);

  // Signals are taken by this thread only: every thread started below inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // This has to come before GameServer is built. A thread started earlier would still have the
  // signals unblocked, and their default action would end the process without the orderly stop
  // below. sigwait needs them blocked as well.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // Writing to a connection the peer has closed would otherwise kill the process; now the write
  // fails with an error instead.
  signal(SIGPIPE, SIG_IGN);

  try {
    orv::server::GameServer server(loaded.settings);
    // A result of 0 counts as a failed start: the process exits with 1 instead of waiting for a
    // signal.
    if (server.Start() == 0) return 1;
    int sig = 0;
    // A signal that came during Start is still pending because it was blocked, so it is taken here
    // at once.
    sigwait(&stop_signals, &sig);
    orv::log::Info("Server", std::string("received ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + ", shutting down");
    // The mask is still in place, so a second SIGINT or SIGTERM does not cut the shutdown short.
    server.Stop();
  } catch (const orv::server::StorageError& e) {
    orv::log::Error("Server", e.what());
    return 1;
  }
  return 0;
}
