/*
 * Queues mail and delivers it over SMTP with libcurl. Send stores a mail in the outbox first,
 * copies it to a file if one is set, then wakes the sender thread. That thread runs
 * DeliverPending, which takes a batch from the outbox and records each result there, so a failed
 * mail comes up again in a later pass until its attempts run out. stop_ and wake_ are guarded by
 * mu_, which is released while a pass runs so that Send need not wait for the network.
 */
#include "server/mail/mailer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "engine/platform/clock.h"
#include "engine/platform/codec.h"
#include "engine/platform/log.h"

namespace orv::server {
namespace {

// PendingMail asks for attempts below this, so a mail whose eighth try fails is not picked up
// again.
constexpr int kMaxAttempts = 8;
// The longest sleep between passes, and so the delay before a failed mail is retried when no new
// mail wakes the thread.
constexpr auto kIdleWait = std::chrono::seconds(15);
constexpr const char* kOwner = "Mail";

// The bare address of "Name <addr>" or of "addr".
std::string AddressOf(const std::string& mailbox) {
  const auto lt = mailbox.find('<');
  // The search starts at '<', so a stray '>' earlier in the display name is not taken for the
  // closing one.
  const auto gt = mailbox.find('>', lt == std::string::npos ? 0 : lt);
  if (lt != std::string::npos && gt != std::string::npos) return mailbox.substr(lt + 1, gt - lt - 1);
  return mailbox;
}

// Header values never carry line breaks: a break would start a header of the sender's choosing.
std::string HeaderSafe(const std::string& v) {
  std::string out;
  for (char c : v)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

std::string RfcDate(std::int64_t unix_seconds) {
  // The names are English whatever the process locale, as the mail date format demands.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto t = clock::UtcFromUnix(unix_seconds);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[clock::DayOfWeek(unix_seconds)],
                t.date.day, kMonths[(t.date.month - 1) % 12], t.date.year, t.hour, t.minute, t.second);
  return buf;
}

std::string Message(const MailSettings& s, const MailRecord& m) {
  std::string body;
  for (std::size_t i = 0; i < m.body.size(); ++i) {
    // Mail lines end in CRLF. A bare "\n" gains its "\r" and an existing pair is left alone, so
    // "a\nb\r\nc" becomes "a\r\nb\r\nc".
    if (m.body[i] == '\n' && (i == 0 || m.body[i - 1] != '\r')) body += "\r\n";
    else body.push_back(m.body[i]);
  }
  const std::string domain = [&] {
    const std::string a = AddressOf(s.from);
    const auto at = a.find('@');
    return at == std::string::npos ? std::string("orvantis.invalid") : a.substr(at + 1);
  }();
  // Date and Message-ID come from the stored id and creation time, not from the moment of sending,
  // so a retry carries the same ones and a receiver can recognise a duplicate.
  return "Date: " + RfcDate(m.created_ms / 1000) + "\r\n" + "To: " + HeaderSafe(m.recipient) + "\r\n" +
         "From: " + HeaderSafe(s.from) + "\r\n" + "Subject: " + HeaderSafe(m.subject) + "\r\n" +
         "Message-ID: <" + std::to_string(m.id) + "." + std::to_string(m.created_ms) + "@" + HeaderSafe(domain) +
         ">\r\n" + "MIME-Version: 1.0\r\n" + "Content-Type: text/plain; charset=UTF-8\r\n" +
         "Content-Transfer-Encoding: 8bit\r\n\r\n" + body + "\r\n";
}

// text is borrowed: the string must outlive the transfer that reads it.
struct ReadState {
  const std::string* text;
  std::size_t off = 0;
};

// libcurl calls this until it returns 0, the end of the message. off remembers the position
// between calls: a 20000-byte text read through a 16384-byte buffer goes out as 16384, then 3616,
// then 0.
size_t ReadMessage(char* buf, size_t size, size_t n, void* user) {
  auto* st = static_cast<ReadState*>(user);
  const std::size_t left = st->text->size() - st->off;
  const std::size_t take = std::min(left, size * n);
  std::memcpy(buf, st->text->data() + st->off, take);
  st->off += take;
  return take;
}

}  // namespace

std::string MaskEmail(const std::string& email) {
  const auto at = email.find('@');
  // With nothing before the '@' there is no first letter to keep, so the whole text is hidden, as
  // it is when there is no '@'.
  if (at == std::string::npos || at == 0) return "***";
  return email.substr(0, 1) + "***" + email.substr(at);
}

Mailer::Mailer(MailStore& outbox, MailSettings settings, NowMs now)
    : outbox_(outbox), settings_(std::move(settings)), now_(std::move(now)) {}

// Destroying a std::thread that is still joinable ends the process, so the thread is joined here
// even if nobody called Stop.
Mailer::~Mailer() { Stop(); }

std::int64_t Mailer::Send(const std::string& uid, const std::string& to, const std::string& subject,
                          const std::string& body) {
  MailRecord m;
  m.uid = uid;
  m.recipient = to;
  m.subject = subject;
  m.body = body;
  m.created_ms = now_();
  m.id = outbox_.EnqueueMail(m);
  log::Info(kOwner, "queued mail #" + std::to_string(m.id) + " to " + MaskEmail(to) + ": " + subject +
                        (smtp_enabled() ? "" : " (no SMTP configured: the outbox holds it)"));
  if (!settings_.outbox_file.empty()) AppendToOutboxFile(m);
  if (smtp_enabled()) {
    std::lock_guard lock(mu_);
    wake_ = true;
    cv_.notify_all();
  }
  return m.id;
}

void Mailer::AppendToOutboxFile(const MailRecord& m) {
  std::lock_guard lock(file_mu_);
  // The mode applies only when open creates the file; the fchmod below also narrows one that
  // already existed.
  const int fd = ::open(settings_.outbox_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A warning is enough, since the mail is already in the outbox table.
    log::Warn(kOwner, "cannot open the outbox file " + settings_.outbox_file);
    return;
  }
  ::fchmod(fd, 0600);
  const std::string text = "----- mail #" + std::to_string(m.id) + "\nTo: " + m.recipient + "\nSubject: " +
                           m.subject + "\n\n" + m.body + "\n";
  const ssize_t n = ::write(fd, text.data(), text.size());
  if (n != static_cast<ssize_t>(text.size())) log::Warn(kOwner, "short write to the outbox file");
  ::close(fd);
}

bool Mailer::DeliverOne(const MailRecord& m, std::string& error) {
  CURL* curl = curl_easy_init();
  if (!curl) {
    error = "curl_easy_init failed";
    return false;
  }
  const std::string text = Message(settings_, m);
  ReadState st{&text};
  const std::string from = "<" + AddressOf(settings_.from) + ">";
  // libcurl keeps pointers to this list and to st without copying them, so both have to live until
  // curl_easy_perform returns.
  curl_slist* rcpt = curl_slist_append(nullptr, ("<" + m.recipient + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_URL, settings_.smtp_url.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
  curl_easy_setopt(curl, CURLOPT_READDATA, &st);
  // For an SMTP URL, upload mode is what makes libcurl send a message.
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  // Keeps libcurl from using signals for its timeouts, which does not work well in a process with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (!settings_.smtp_user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.smtp_user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings_.smtp_password.c_str());
    // Credentials only travel encrypted: STARTTLS is required, not just tried.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  } else {
    // With no password at stake, TLS is used when the mail server offers it and plain text
    // otherwise.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  }
  const CURLcode rc = curl_easy_perform(curl);
  if (rc != CURLE_OK) error = curl_easy_strerror(rc);
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(curl);
  return rc == CURLE_OK;
}

int Mailer::DeliverPending() {
  // Without this check each pass would spend the attempts of mail that has nowhere to go.
  if (!smtp_enabled()) return 0;
  int sent = 0;
  for (const auto& m : outbox_.PendingMail(50, kMaxAttempts)) {
    std::string error;
    if (DeliverOne(m, error)) {
      // Marked only after the mail server accepted it. If this write fails the mail stays pending
      // and may go out twice, rather than be lost.
      outbox_.MarkMailSent(m.id, now_());
      log::Info(kOwner, "sent mail #" + std::to_string(m.id) + " to " + MaskEmail(m.recipient));
      ++sent;
    } else {
      outbox_.MarkMailFailed(m.id, error);
      log::Warn(kOwner, "mail #" + std::to_string(m.id) + " not sent: " + error);
    }
  }
  return sent;
}

void Mailer::Start() {
  // A second Start while the thread exists does nothing; after Stop has joined it, Start can run
  // again.
  if (!smtp_enabled() || thread_.joinable()) return;
  stop_ = false;
  thread_ = std::thread([this] {
    std::unique_lock lock(mu_);
    while (!stop_) {
      // Cleared before the pass, not after it: a mail queued during the pass sets it again, and
      // the wait below then returns at once instead of sleeping 15 seconds.
      wake_ = false;
      lock.unlock();
      // An exception leaving the thread function would end the process. Caught here, it costs one
      // pass, and the next follows after the usual wait.
      try {
        DeliverPending();
      } catch (const std::exception& e) {
        log::Error(kOwner, std::string("delivery pass failed: ") + e.what());
      }
      lock.lock();
      cv_.wait_for(lock, kIdleWait, [&] { return stop_ || wake_; });
    }
  });
}

void Mailer::Stop() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
    cv_.notify_all();
  }
  // stop_ is looked at between passes, so this waits for the current one to finish its batch.
  if (thread_.joinable()) thread_.join();
}

}  // namespace orv::server
