// Sending through a real SMTP server on loopback: what arrives (envelope, headers, text,
// attachment bytes), and every way a message can fail, which must be reported.
#include "services/mail/email_send.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dictionary/library/glo.h"
#include "services/mail/address_list.h"
#include "services/mail/attachment_list.h"
#include "tests/mail/loopback_smtp.h"
#include "tests/mail/mail_test_support.h"
#include "tests/services_core/service_test_support.h"

using namespace vok;
namespace fs = std::filesystem;

namespace {

// Borrowed from SmtpEnvironment, which owns the server; valid between its SetUp and TearDown.
test::LoopbackSmtp* smtp = nullptr;

// Keeps one server process for the whole run, because starting one per test would cost a spawn and
// a wait each time. The tests therefore share its mailbox.
class SmtpEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    server_ = std::make_unique<test::LoopbackSmtp>();
    // A fatal failure here makes GoogleTest skip the tests, so the fixture does not meet a null
    // smtp.
    ASSERT_TRUE(server_->running()) << "the loopback SMTP server (python3-aiosmtpd) did not start";
    smtp = server_.get();
  }
  // Destroying the server stops the child process and deletes its mailbox folder.
  void TearDown() override { server_.reset(); }

 private:
  std::unique_ptr<test::LoopbackSmtp> server_;
};
auto* const emailSendTestEnv = ::testing::AddGlobalTestEnvironment(new SmtpEnvironment);

// The temporary stream closes at the end of its statement, so the bytes are on disk before the
// path is returned. Binary mode keeps line ends as given.
std::string writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
  return p.string();
}

// Gives 768 bytes, each value from 0 to 255 three times over, so NUL, CR and LF are among them.
// For example i = 300 gives 300 & 0xff = 44, a comma.
std::string allByteValues() {
  std::string s;
  for (int i = 0; i < 256 * 3; ++i) s += static_cast<char>(i & 0xff);
  return s;
}

// Gives each test an empty mailbox and its own scratch folder for attachments.
class EmailSend : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mail left by an earlier test would upset the counts of received messages.
    smtp->clear();
    // A value of 1 makes an unattended failure show a message as well, which the other tests do
    // not expect.
    GLO.FIRSTTIME = 0;
  }
  // As text, because EMAIL_SEND_AUTO is given its port as a string.
  std::string port() const { return std::to_string(smtp->port()); }
  test::ScratchDirectory scratch;
};

}  // namespace

// The envelope form is the bare address and the header form keeps the display name. A list of
// separators alone is accepted with no entries, which differs from a refused one.
TEST(AddressLists, EntriesGiveEnvelopeAndHeaderForms) {
  struct Case {
    const char* typed;
    std::vector<std::string> envelopes;
    // When null, ok() must be false and the entries must be empty too, so a refused list offers no
    // half-read addresses.
    const char* header;  // nullptr: refused
  } cases[] = {
      {"a@x.test", {"a@x.test"}, "a@x.test"},
      {"Fred Smith <fred@x.test>, b@x.test; ",
       {"fred@x.test", "b@x.test"},
       "Fred Smith <fred@x.test>, b@x.test"},
      {"\"Smith, Fred\" <fred@x.test>", {"fred@x.test"}, "\"Smith, Fred\" <fred@x.test>"},
      {"  ,  ", {}, ""},
      {"not an address", {}, nullptr},
      {"a@x.test\r\nBcc: evil@x.test", {}, nullptr},
      {"Fred <fred@x.test> trailing", {}, nullptr},
  };
  for (const auto& c : cases) {
    auto list = mail::parseAddressList(c.typed);
    EXPECT_EQ(list.ok(), c.header != nullptr) << c.typed;
    std::vector<std::string> envelopes;
    for (const auto& e : list.entries) envelopes.push_back(e.envelope);
    EXPECT_EQ(envelopes, c.envelopes) << c.typed;
    // A null header has no text to compare with; the two checks above cover a refused entry.
    if (c.header) {
      EXPECT_EQ(list.headerValue(), c.header) << c.typed;
    }
  }
}

// Sends one message with every kind of recipient and two files, then compares the envelope, the
// visible headers and the parts separately.
TEST_F(EmailSend, UnattendedMessageArrivesWithEnvelopeHeadersTextAndAttachmentBytes) {
  const std::string binary = allByteValues();
  const std::string pdf = writeFile(scratch.path() / "invoice 42.pdf", binary);
  const std::string txt = writeFile(scratch.path() / "notes.txt", "line one\nline two\n");
  // Must exist before the send, so that lines logged during it are caught.
  test::CapturedMailLog log;

  auto result =
      EMAIL_SEND_AUTO("127.0.0.1", port(), "Dispatch <dispatch@firm.test>",
                      "Client One <one@client.test>, two@client.test", "Job 42 delivered", "cc@client.test",
                      "audit@firm.test", pdf + ";" + txt, "Your job 42 was delivered.\nRegards");
  ASSERT_TRUE(result.sent) << mail::describeFailure(result);
  // Success is silent; the failure test expects exactly one line instead.
  EXPECT_TRUE(log.lines().empty());

  auto mails = smtp->received();
  ASSERT_EQ(mails.size(), 1u);
  const auto& m = mails[0];
  EXPECT_EQ(m.header("x-mailfrom"), "dispatch@firm.test");
  EXPECT_EQ(m.header("x-rcptto"), "one@client.test, two@client.test, cc@client.test, audit@firm.test");
  EXPECT_EQ(m.header("from"), "Dispatch <dispatch@firm.test>");
  EXPECT_EQ(m.header("to"), "Client One <one@client.test>, two@client.test");
  EXPECT_EQ(m.header("cc"), "cc@client.test");
  EXPECT_EQ(m.header("bcc"), "") << "blind copies never show in the message";
  EXPECT_EQ(m.header("subject"), "Job 42 delivered");
  EXPECT_FALSE(m.header("date").empty());
  EXPECT_FALSE(m.header("message-id").empty());

  // The message text comes first, followed by the two attachments.
  ASSERT_EQ(m.parts.size(), 3u);
  EXPECT_EQ(m.parts[0].headers.at("content-transfer-encoding"), "7bit");
  // The text has 26 + 1 + 7 = 34 characters. The cut at 37 leaves room for three more, so extra
  // characters at the end of the body would fail the comparison.
  EXPECT_EQ(m.parts[0].body.substr(0, 37), "Your job 42 was delivered.\nRegards");
  const auto* a = m.attachment("invoice 42.pdf");
  // ASSERT, because the lines below dereference the pointer.
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->body, binary) << "attachment bytes arrive unchanged";
  EXPECT_NE(a->headers.at("content-type").find("application/pdf"), std::string::npos);
  ASSERT_NE(m.attachment("notes.txt"), nullptr);
  EXPECT_EQ(m.attachment("notes.txt")->body, "line one\nline two\n");
}

// Every path goes into an attachments field by one rule and is read back by the same:
// names with a comma, a semicolon, a double quote, a blank at the end or a line break
// each arrive as one attachment, whole; a line break in a name never begins a header.
TEST_F(EmailSend, EveryFileNameWrittenIntoTheFieldArrivesWhole) {
  struct Case {
    std::string name;     // the file's name on disk
    // Each CR and each LF becomes one blank, so a lone LF gives one and a CR LF pair gives two.
    std::string arrives;  // its name in the message
  } cases[] = {
      {"plain.txt", "plain.txt"},
      {"a, b.txt", "a, b.txt"},
      {"c; d.txt", "c; d.txt"},
      {"say \"hi\".txt", "say \"hi\".txt"},
      {"\"\"", "\"\""},
      {"trail.txt ", "trail.txt "},
      {"line\nbreak.txt", "line break.txt"},
      {"x\r\nBcc: evil@x.test\r\n.txt", "x  Bcc: evil@x.test  .txt"},
  };
  std::string field;
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    paths.push_back(writeFile(scratch.path() / cases[i].name, "file " + std::to_string(i)));
    // Each call takes the field built so far and returns it with one more path, quoted as the
    // parser needs it.
    field = mail::withAttachment(field, paths.back());
  }
  const mail::AttachmentList read = mail::parseAttachmentList(field);
  ASSERT_TRUE(read.ok()) << read.error;
  // Checks the round trip before anything is sent, so a quoting error shows here and not as a
  // missing attachment.
  EXPECT_EQ(read.paths, paths) << field;

  auto result = EMAIL_SEND_AUTO("127.0.0.1", port(), "a@firm.test", "b@client.test", "Files", "", "", field,
                                "Attached.");
  ASSERT_TRUE(result.sent) << mail::describeFailure(result);
  const auto mails = smtp->received();
  ASSERT_EQ(mails.size(), 1u);
  const auto& m = mails[0];
  EXPECT_EQ(m.header("x-rcptto"), "b@client.test");
  EXPECT_EQ(m.header("bcc"), "");
  // One part per file and one for the message text. A name split at its comma or semicolon would
  // change this count.
  ASSERT_EQ(m.parts.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].arrives);
    const auto* part = m.attachment(cases[i].arrives);
    ASSERT_NE(part, nullptr);
    // The content carries the index of its case, so two attachments with swapped names would be
    // noticed.
    EXPECT_EQ(part->body, "file " + std::to_string(i));
  }
}

// EMAIL_SEND takes no arguments and works from the GLO fields, so each one it may use is set
// first. Unlike the unattended call, it shows the outcome to the user both on success and on
// failure.
TEST_F(EmailSend, EmailBlockIsSentAndTheOutcomeShown) {
  GLO.EMAILSERVER = "127.0.0.1";
  GLO.EMAILPORT = static_cast<std::uint16_t>(smtp->port());
  GLO.DOMAINNAME = "firm.test";
  GLO.EMAILFROM = "fred@firm.test";
  GLO.EMAILTO = "one@client.test";
  GLO.EMAILCC = "";
  GLO.EMAILBCC = "";
  GLO.EMAILSUBJECT = "Rechnung für Müller";
  GLO.EMAILFILELIST = "";
  GLO.EMAILMESSAGETEXT = "Grüße aus dem Büro";
  {
    // The inner block ends this capture before the second one below starts, so each sees the
    // messages of one send.
    test::CapturedMessages shown;
    auto result = EMAIL_SEND();
    ASSERT_TRUE(result.sent) << mail::describeFailure(result);
    ASSERT_EQ(shown.all().size(), 1u);
    EXPECT_EQ(shown.all()[0].caption, "Email Sending");
    EXPECT_EQ(shown.all()[0].text, "Email(s) Sent Successfully");
  }
  auto mails = smtp->received();
  ASSERT_EQ(mails.size(), 1u);
  const std::string subject = mails[0].header("subject");
  // The prefix has 10 characters and the closing ?= has 2, so the base64 text starts at 10 and is
  // size - 12 long. The check comes first because those offsets hold only for this form.
  ASSERT_EQ(subject.rfind("=?UTF-8?B?", 0), 0u) << subject;
  EXPECT_EQ(test::base64Decode(subject.substr(10, subject.size() - 12)), "Rechnung für Müller");
  // The umlauts do not fit 7bit, which the plain ASCII text of the earlier test used. There is a
  // part 0 only because the message is multipart even without attachments; parseMail leaves parts
  // empty otherwise.
  EXPECT_EQ(mails[0].parts.at(0).headers.at("content-transfer-encoding"), "quoted-printable");

  // The server turns this recipient down, and the other fields keep their values from the first
  // send.
  GLO.EMAILTO = "nobody@refused.test";
  test::CapturedMessages shown;
  EXPECT_FALSE(EMAIL_SEND().sent);
  ASSERT_EQ(shown.all().size(), 1u);
  EXPECT_EQ(shown.all()[0].caption, "Email Sending");
  EXPECT_EQ(shown.all()[0].text.rfind("Email(s) Failed to Send||", 0), 0u) << shown.all()[0].text;
  // The server's own reply must reach the user, not just the general heading.
  EXPECT_NE(shown.all()[0].text.find("550 5.1.1"), std::string::npos) << shown.all()[0].text;
}

// Each case breaks one thing. The failure must come back in the result and as one log line, with
// nothing shown and nothing delivered.
TEST_F(EmailSend, UnattendedFailuresAreLoggedWithTheServersAnswerAndReturned) {
  // The port was released a moment ago and has no listener, so connecting to it is refused.
  const int deadPort = test::freeLoopbackPort();
  struct Case {
    const char* label;
    std::string port, from, to, cc, attachments;
    // The fragment "onnect" matches whether the word starts with a capital or a small letter.
    const char* inError;  // expected in the returned error and in the log line
  } cases[] = {
      {"connection refused", std::to_string(deadPort), "a@firm.test", "b@client.test", "", "", "onnect"},
      {"recipient refused", port(), "a@firm.test", "b@client.test, nobody@refused.test", "", "",
       "550 5.1.1 <nobody@refused.test>: Recipient address rejected"},
      {"missing attachment", port(), "a@firm.test", "b@client.test", "", "/nonexistent/x.pdf",
       "Attachment not found: /nonexistent/x.pdf"},
      {"line break in To", port(), "a@firm.test", "b@client.test\r\nBcc: evil@x.test", "", "", "To: "},
      {"line break in CC", port(), "a@firm.test", "b@client.test", "c@client.test\nX-Injected: yes", "",
       "CC: "},
      {"line break in From", port(), "a@firm.test\r\nReply-To: evil@x.test", "b@client.test", "", "",
       "From: "},
      {"no recipient", port(), "a@firm.test", "", "", "", "No recipient"},
  };
  for (const auto& c : cases) {
    // Fresh captures for each case, so the counts below concern a single send.
    test::CapturedMailLog log;
    test::CapturedMessages shown;
    auto result =
        EMAIL_SEND_AUTO("127.0.0.1", c.port, c.from, c.to, "Subject", c.cc, "", c.attachments, "text");
    EXPECT_FALSE(result.sent) << c.label;
    EXPECT_NE(mail::describeFailure(result).find(c.inError), std::string::npos)
        << c.label << ": " << mail::describeFailure(result);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << c.label;
    EXPECT_EQ(lines[0].rfind("Email_Send_Auto: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.inError), std::string::npos) << c.label << ": " << lines[0];
    // Holds even for the cases whose input contains CR or LF.
    EXPECT_EQ(lines[0].find_first_of("\r\n"), std::string::npos) << "one log entry is one line";
    EXPECT_TRUE(shown.all().empty()) << c.label << ": unattended failures are not shown";
    EXPECT_TRUE(smtp->received().empty()) << c.label << ": nothing may arrive";
  }
}

// The would-be headers must end up as plain words of the subject, and the envelope must hold the
// one real recipient.
TEST_F(EmailSend, LineBreaksInTheSubjectCannotAddHeaders) {
  auto result = EMAIL_SEND_AUTO("127.0.0.1", port(), "a@firm.test", "b@client.test",
                                "Hello\r\nBcc: evil@x.test\r\nX-Injected: yes", "", "", "", "text");
  ASSERT_TRUE(result.sent) << mail::describeFailure(result);
  auto mails = smtp->received();
  ASSERT_EQ(mails.size(), 1u);
  // Each CR LF pair reads back as a single blank, whereas in an attachment name it gives two.
  EXPECT_EQ(mails[0].header("subject"), "Hello Bcc: evil@x.test X-Injected: yes");
  EXPECT_EQ(mails[0].header("x-injected"), "");
  EXPECT_EQ(mails[0].header("bcc"), "");
  EXPECT_EQ(mails[0].header("x-rcptto"), "b@client.test");
}

// With FIRSTTIME at 1 the first failure is shown and sets it back to 0, so the second is only
// logged: one message and two log lines.
TEST_F(EmailSend, FirstTimeShowsOneUnattendedFailureThenClears) {
  const std::string deadPort = std::to_string(test::freeLoopbackPort());
  GLO.FIRSTTIME = 1;
  // Both captures span the two sends, since the test counts across them.
  test::CapturedMailLog log;
  test::CapturedMessages shown;
  for (int i = 0; i < 2; ++i)
    EXPECT_FALSE(
        EMAIL_SEND_AUTO("127.0.0.1", deadPort, "a@firm.test", "b@client.test", "s", "", "", "", "t").sent);
  EXPECT_EQ(GLO.FIRSTTIME, 0);
  ASSERT_EQ(shown.all().size(), 1u) << "shown once";
  EXPECT_EQ(shown.all()[0].text.rfind("Email(s) Failed to Send||", 0), 0u);
  EXPECT_EQ(log.lines().size(), 2u) << "and logged every time";
}
