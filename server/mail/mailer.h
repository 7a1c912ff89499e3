#pragma once
// Outgoing mail. Every mail goes into the outbox table first; with SMTP configured a sender
// thread delivers pending mail and marks it sent, otherwise the outbox (and the optional outbox
// file, owner-only) is what an operator reads and forwards. Log lines never carry a mail's body:
// a reset mail's body holds a secret.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "server/core/server_clock.h"
#include "server/settings/settings.h"
#include "server/mail/mail_store.h"

namespace orv::server {

// "j***@example.com": enough for an operator to tell mails apart, not the address itself.
std::string MaskEmail(const std::string& email);

class Mailer {
 public:
  Mailer(MailStore& outbox, MailSettings settings, NowMs now);
  ~Mailer();

  // Queues a mail; returns its outbox id (0 when it could not be stored).
  std::int64_t Send(const std::string& uid, const std::string& to, const std::string& subject,
                    const std::string& body);

  // Starts the sender thread when SMTP is configured (no-op otherwise).
  void Start();
  void Stop();
  // One delivery pass over pending mail; returns how many were sent. Used by the thread and tests.
  int DeliverPending();

  bool smtp_enabled() const { return !settings_.smtp_url.empty(); }

 private:
  bool DeliverOne(const MailRecord& m, std::string& error);
  void AppendToOutboxFile(const MailRecord& m);

  MailStore& outbox_;
  MailSettings settings_;
  NowMs now_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stop_ = false;
  bool wake_ = false;
  std::thread thread_;
  std::mutex file_mu_;
};

}  // namespace orv::server
