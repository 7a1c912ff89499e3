// Mail delivery: the outbox, the operator's outbox file, and SMTP against a scripted peer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "server/mail/mailer.h"
#include "server/server_schema.h"
#include "server/storage/sqlite_database.h"
#include "test_server.h"

namespace orv::server {
namespace {

using testing::Stores;
using testing::TempDir;
using testing::WithStores;

// One SMTP session: answers every command, refuses recipients on request, keeps the transcript.
class FakeSmtp {
 public:
  // Port 0 is left in the address, so the kernel picks a free port. The socket already listens
  // before the thread starts, so a client that connects before Serve() reaches accept() waits in
  // the backlog instead of being refused.
  explicit FakeSmtp(bool refuse_recipient = false) : refuse_(refuse_recipient) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 1);
    // Reads back the port the kernel chose; without this, port() would stay 0.
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // With no client connected, Serve() is blocked in accept(); shutting the socket down wakes it,
  // so the join can finish.
  ~FakeSmtp() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  // Blocks until the session ends by QUIT or a closed connection, so call it only after a client
  // has connected. The join also makes reading transcript_ free of a race without a lock.
  std::string transcript() {
    if (thread_.joinable()) thread_.join();
    return transcript_;
  }

 private:
  void Serve() {
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    auto say = [&](const std::string& s) { (void)!::write(c, s.data(), s.size()); };
    say("220 fake ESMTP\r\n");
    // Bytes received but not yet consumed. One read may carry half a command or several, so the
    // inner loop takes complete lines and goes back to read() when only a fragment is left.
    std::string buf;
    bool in_data = false;
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::read(c, chunk, sizeof chunk);
      if (n <= 0) break;
      buf.append(chunk, static_cast<std::size_t>(n));
      // Kept raw and before parsing, so the tests see line endings and dot stuffing just as they
      // were sent.
      transcript_.append(chunk, static_cast<std::size_t>(n));
      for (;;) {
        if (in_data) {
          // The five bytes CR LF . CR LF end the message. A stuffed line, CR LF .. CR LF, does not
          // match, so a body holding a lone dot is read through to the real end.
          const auto end = buf.find("\r\n.\r\n");
          if (end == std::string::npos) break;
          buf.erase(0, end + 5);
          in_data = false;
          say("250 queued\r\n");
          continue;
        }
        const auto eol = buf.find("\r\n");
        if (eol == std::string::npos) break;
        const std::string line = buf.substr(0, eol);
        buf.erase(0, eol + 2);
        // A hyphen after the code means more reply lines follow; a space marks the last one.
        if (line.rfind("EHLO", 0) == 0) say("250-fake\r\n250 8BITMIME\r\n");
        else if (line.rfind("MAIL FROM", 0) == 0) say("250 ok\r\n");
        else if (line.rfind("RCPT TO", 0) == 0) say(refuse_ ? "550 no such mailbox\r\n" : "250 ok\r\n");
        else if (line == "DATA") {
          say("354 go on\r\n");
          in_data = true;
        } else if (line == "QUIT") {
          say("221 bye\r\n");
          ::close(c);
          // Ends the thread, which releases a waiting transcript().
          return;
        } else say("250 ok\r\n");
      }
    }
    ::close(c);
  }

  int fd_ = -1;
  int port_ = 0;
  bool refuse_;
  std::thread thread_;
  std::string transcript_;
};

class Mail : public ::testing::Test {
 protected:
  TempDir dir;
  // Declared after dir, whose path its initializer needs; members are destroyed in reverse, so the
  // database goes before the directory object.
  std::unique_ptr<Stores<SqliteDatabase>> store = WithStores(SqliteDatabase::Open(dir.File("m.db"), ServerSchema(), 2));
  void SetUp() override {
    UserRecord u;
    u.uid = "u1";
    store->accounts->CreateUser(u);
  }
};

TEST_F(Mail, WithoutSmtpTheMailWaitsInTheOutboxAndTheOwnerOnlyFile) {
  MailSettings s;
  s.outbox_file = dir.File("outbox.txt");
  Mailer mailer(*store->outbox, s, [] { return std::int64_t{1000}; });
  const auto id = mailer.Send("u1", "pilot@example.com", "Hello", "line one\nline two");
  EXPECT_GT(id, 0);
  // The result counts mails sent over SMTP: with no smtp_url it is 0, and the mail remains
  // pending.
  EXPECT_EQ(mailer.DeliverPending(), 0);
  const auto pending = store->outbox->PendingMail(10, 8);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].body, "line one\nline two");
  std::ifstream in(s.outbox_file);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("To: pilot@example.com"), std::string::npos);
  EXPECT_NE(text.find("line two"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(s.outbox_file.c_str(), &st), 0);
  // The mask drops the file type bits; 0600 leaves read and write to the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(MaskEmail("pilot@example.com"), "p***@example.com");
}

TEST_F(Mail, SmtpDeliversAndMarksTheMailSent) {
  FakeSmtp smtp;
  MailSettings s;
  s.smtp_url = "smtp://127.0.0.1:" + std::to_string(smtp.port());
  // The display name belongs to the header only: the envelope checked below must carry the bare
  // address.
  s.from = "Orvantis <noreply@orvantis.test>";
  Mailer mailer(*store->outbox, s, [] { return std::int64_t{1'800'000'000'000}; });
  // The middle line is a lone dot, which unstuffed would end the message early and lose "link".
  mailer.Send("u1", "pilot@example.com", "Reset your password", "open this\n.\nlink");
  EXPECT_EQ(mailer.DeliverPending(), 1);
  EXPECT_TRUE(store->outbox->PendingMail(10, 8).empty());
  const std::string t = smtp.transcript();
  EXPECT_NE(t.find("MAIL FROM:<noreply@orvantis.test>"), std::string::npos) << t;
  EXPECT_NE(t.find("RCPT TO:<pilot@example.com>"), std::string::npos) << t;
  EXPECT_NE(t.find("Subject: Reset your password\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("open this\r\n..\r\nlink"), std::string::npos) << "a lone dot is stuffed: " << t;
}

TEST_F(Mail, ARefusedRecipientStaysPendingWithTheError) {
  FakeSmtp smtp(/*refuse_recipient=*/true);
  MailSettings s;
  s.smtp_url = "smtp://127.0.0.1:" + std::to_string(smtp.port());
  Mailer mailer(*store->outbox, s, [] { return std::int64_t{1}; });
  mailer.Send("u1", "nobody@example.com", "Hi", "body");
  EXPECT_EQ(mailer.DeliverPending(), 0);
  const auto pending = store->outbox->PendingMail(10, 8);
  ASSERT_EQ(pending.size(), 1u);
  // A refusal counts as one attempt and keeps the mail in the outbox.
  EXPECT_EQ(pending[0].attempts, 1);
  EXPECT_FALSE(pending[0].last_error.empty());
}

}  // namespace
}  // namespace orv::server
