// The job-event notification service on the real database, a real output folder and the
// loopback SMTP server: a job's events drive the e-mails and the partner message, each
// checked against hand-made content; the events are shared with the milestone files
// without either taking the other's, and two copies at once handle each event once.
#include "integration/trigger/trigger_service.h"

#include <atomic>
#include <regex>
#include <set>
#include <thread>

#include "integration/library/job_events.h"
#include "integration/trigger/delivery_outputs.h"
#include "tests/integration/integration_fixture.h"
#include "tests/support/killed_after_commit.h"

static auto* const triggerServiceTestEnv =
    ::testing::AddGlobalTestEnvironment(new vok::test::DictionaryDatabase("integration"));

namespace vok::test {
namespace {

using integration::TriggerService;

dict::INV_Record deliveredJob() {
  dict::INV_Record j{};
  j.JOB_NO = 80001;
  j.BRANCH = "NTH";
  j.REFERENCE = "R77";
  j.ORDER_NO = "ABC12345";
  j.FR_LOC = "BOTANY";
  j.FR_DET1 = "HALVIK FORWARDING";
  j.TO_LOC = "RIVERSIDE";
  j.TO_DET1 = "WIDGET CO";
  j.POD_NAME = "J O'NEIL";
  j.DATE_DELIVERED = Date::fromYmd(2016, 3, 5);
  j.TIME_DELIVERED = Time::fromHms(8, 5, 3);
  return j;
}

std::string crlf(const std::string& text) { return replaced(text, "\n", "\r\n"); }

const char* const kDoverMessage = R"(<?xml version="1.0" encoding="UTF-8"?>
<ShipmentStatusExt xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <Envelope>
    <SenderIdentification>YRB</SenderIdentification>
    <ReceiverIdentification>WZPROD</ReceiverIdentification>
    <MessageType>SHPSTE</MessageType>
    <MessageVersion>01.50</MessageVersion>
    <EnvelopeIdentification>00001</EnvelopeIdentification>
    <TransmissionDateTime>
      <Date>2026-12-14</Date>
      <Time>9:07:00</Time>
    </TransmissionDateTime>
  </Envelope>
  <Message>
    <WZFileReference>R77</WZFileReference>
    <CommunicationReference>ABCS123459</CommunicationReference>
    <CarrierSCAC>YRB</CarrierSCAC>
    <StatusCode>3000</StatusCode>
    <StatusLocationCode>AUNTH</StatusLocationCode>
    <StatusLocationName>AURIVERSIDE</StatusLocationName>
    <Remark>J O&apos;NEIL</Remark>
    <StatusDateTime>
      <Date>2016-03-05</Date>
      <Time>8:05:03</Time>
    </StatusDateTime>
  </Message>
</ShipmentStatusExt>
)";

TEST(TriggerOutputs, DoverMessageIsTheHandMadeOne) {
  EXPECT_EQ(integration::deliveryStatusXml("DOVER", "YRB", deliveredJob(), Date::fromYmd(2026, 12, 14),
                                           Time::fromHms(9, 7, 0)),
            crlf(kDoverMessage));
}

TEST(TriggerOutputs, WzairMessageAndEscapedUtf8Values) {
  dict::INV_Record j = deliveredJob();
  j.POD_NAME = "Zoë <Smith> & Co";
  j.DATE_DELIVERED = Date();
  const std::string x = integration::deliveryStatusXml("WZAIR", std::string(40, 'P'), j,
                                                       Date::fromYmd(2026, 12, 14), Time::fromHms(14, 30, 0));
  std::string expected =
      replaced(replaced(crlf(kDoverMessage), "YRB", std::string(32, 'P')), "9:07:00", "14:30:00");
  expected = replaced(expected, "    <WZFileReference>R77</WZFileReference>", "    <WZFileReference />");
  expected = replaced(expected, "ABCS123459", "ABC12345");
  expected = replaced(expected, "J O&apos;NEIL", "Zoë &lt;Smith&gt; &amp; Co");
  expected = replaced(expected, "<Date>2016-03-05</Date>", "<Date></Date>");
  EXPECT_EQ(x, expected);
}

TEST(TriggerOutputs, CommunicationReferences) {
  struct Case {
    const char *format, *order, *expected;
  } cases[] = {{"WZAIR", "ABC12345", "ABC12345"},
               {"DOVER", "ABC12345", "ABCS123459"},
               {"DOVER", "ABCD", "ABCSD9"},
               {"DOVER", "ABC", "ABC"},
               {"DOVER", "", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(integration::communicationReference(c.format, c.order), c.expected)
        << c.format << " " << c.order;
}

TEST(TriggerOutputs, DeliveryLines) {
  dict::INV_Record j = deliveredJob();
  EXPECT_EQ(integration::deliveryLine("BRQ123", j),
            "\"BRQ123\",\"80001\",\"R77\",05032016,0805,\"BOTANY: HALVIK FORWARDING\",\"RIVERSIDE: WIDGET "
            "CO\",\"J O'NEIL\",,,\"\",02\r\n");
  j.FR_LOC = std::string(30, 'L');
  j.FR_DET1 = "DETAIL0123";
  j.TO_DET1 = "";
  j.TIME_DELIVERED = Time::fromHms(14, 30, 0);
  EXPECT_EQ(integration::deliveryLine("", j), "\"\",\"80001\",\"R77\",05032016,1430,\"" +
                                                  std::string(30, 'L') +
                                                  ": DET\",\"RIVERSIDE:\",\"J O'NEIL\",,,\"\",02\r\n")
      << "cut to 35; the blank after a colon alone goes";
  // Inner double quotes are doubled, so each value is read whole.
  j = deliveredJob();
  j.POD_NAME = "J \"JOE\" O'NEIL";
  j.REFERENCE = "\"";
  EXPECT_EQ(integration::deliveryLine("B\"Q", j),
            "\"B\"\"Q\",\"80001\",\"\"\"\",05032016,0805,\"BOTANY: HALVIK FORWARDING\",\"RIVERSIDE: WIDGET "
            "CO\",\"J \"\"JOE\"\" O'NEIL\",,,\"\",02\r\n");
}

TEST(TriggerOutputs, FileNames) {
  const Date d = Date::fromYmd(2015, 9, 21);
  const Time t = Time::fromHms(9, 5, 3);
  EXPECT_EQ(integration::notificationFileName("BRQ", "DELIVERY", "X", 7, d, t),
            "DELIVERY_20150921090503_7.csv");
  EXPECT_EQ(integration::notificationFileName("PDF", "DELIVERY", "X", 7, d, t),
            "DELIVERY_20150921090503_7.pdf");
  EXPECT_EQ(integration::notificationFileName("DOVER", "DELIVERY", "YRB", 7, d, t), "YRB_20150921090503.xml");
  EXPECT_EQ(integration::notificationFileName("pdf", "DELIVERY", "X", 7, d, t), "") << "formats are exact";
  // Rule parameters never lead out of the output folder.
  struct Case {
    const char *params, *expected;
  } cases[] = {{"../../x", "___.._x_20150921090503.xml"},
               {"/etc/cron.d/job", "_etc_cron.d_job_20150921090503.xml"},
               {"a\\b", "a_b_20150921090503.xml"},
               {"..", "___20150921090503.xml"},
               {"line\nbreak", "line_break_20150921090503.xml"}};
  for (const Case& c : cases) {
    const std::string name = integration::notificationFileName("WZAIR", "DELIVERY", c.params, 7, d, t);
    EXPECT_EQ(name, c.expected) << c.params;
    EXPECT_EQ(fs::path(name).filename().string(), name);
  }
}

TEST(TriggerOutputs, ClaimedNamesNeverReplaceEachOther) {
  TempTree tree;
  const auto a = integration::claimUniqueFile(tree.path / "out", "DELIVERY_1_7.csv");
  const auto b = integration::claimUniqueFile(tree.path / "out", "DELIVERY_1_7.csv");
  EXPECT_EQ(a.filename(), "DELIVERY_1_7.csv");
  EXPECT_EQ(b.filename(), "DELIVERY_1_7-2.csv");
}

class TriggerServiceTest : public IntegrationTest {
 protected:
  void SetUp() override {
    IntegrationTest::SetUp();
    runOk("DELETE FROM notify");
    runOk("DELETE FROM owed_effect");
    putControl([](auto& c) { c.COY_NAME = "Kalt Couriers"; });
    putSetting("Milestone Files Folder", out.string());
    putSetting("Milestone Log Folder", (tree.path / "logs").string());
    putJob(80001, [](auto& j) {
      const dict::INV_Record d = deliveredJob();
      j.CLIENT_CODE = "HALV";
      j.SERVICE = "ROAD";
      j.BRANCH = d.BRANCH;
      j.REFERENCE = d.REFERENCE;
      j.ORDER_NO = d.ORDER_NO;
      j.FR_LOC = d.FR_LOC;
      j.FR_DET1 = d.FR_DET1;
      j.TO_LOC = d.TO_LOC;
      j.TO_DET1 = d.TO_DET1;
      j.POD_NAME = d.POD_NAME;
      j.DATE_DELIVERED = d.DATE_DELIVERED;
      j.TIME_DELIVERED = d.TIME_DELIVERED;
    });
  }
  void rule(const char* action, const char* service, const char* format, const char* type,
            const char* address, const char* params = "", const char* subject = "") {
    runOk(
        "INSERT INTO notify (CLIENT_CODE, SERVICE, ACTION, ADDRESS, ADDRESS_TYPE, FORMAT, PARAMS, "
        "EMAIL_SUBJECT) "
        "VALUES ('HALV', ?, ?, ?, ?, ?, ?, ?)",
        {service, action, address, type, format, params, subject});
  }
  void queue(const char* action, std::uint32_t job = 80001) {
    runOk(
        "INSERT INTO inv_triggers (JOB_NO, ACTION, DATE_CREATED, TIME_CREATED) VALUES (?, ?, CURDATE(), "
        "CURTIME())",
        {static_cast<long long>(job), action});
  }
  void setting(const std::string& name, const std::string& value) {
    runOk("DELETE FROM systable WHERE VARIABLENAME = ?", {name});
    putSetting(name, value);
  }
  std::string queued() {
    return text("SELECT COALESCE(GROUP_CONCAT(ACTION ORDER BY ID), '') FROM inv_triggers");
  }

  fs::path out = tree.path / "out";
  TriggerService service;
};

TEST_F(TriggerServiceTest, AJobsEventsDriveTheMailsAndThePartnerMessage) {
  rule("DELIVERY", "", "PDF", "EM", "pod@client.test");
  rule("DELIVERY", "ROAD", "BRQ", "EM", "edi@network.test", "BRQ123", "Network delivery");
  rule("DELIVERY", "", "DOVER", "FTP", "ftp.partner.test", "YRB");
  rule("DELIVERY", "EXP", "BRQ", "EM", "other@network.test", "NOTME");  // another service
  rule("PICKEDUP", "", "BRQ", "EM", "edi@network.test", "BRQ123");
  ASSERT_TRUE(service.start());
  queue("DELIVERY", 99999);  // a job deleted since: consumed without a trace
  for (const char* a : {"BOOKED", "ALLOCATED", "PICKEDUP", "PickUp", "DELIVERY"}) queue(a);
  ASSERT_TRUE(service.cycle());

  EXPECT_EQ(queued(), "PickUp") << "the milestone files' event is left to them";
  const auto mails = smtp().received();
  ASSERT_EQ(mails.size(), 2u);
  const auto& pdf = mails[0];
  EXPECT_EQ(pdf.header("to"), "pod@client.test");
  EXPECT_EQ(pdf.header("from"), "jobs@firm.test");
  EXPECT_EQ(pdf.header("subject"), "DELIVERY: Job No. 80001 from Kalt Couriers");
  ASSERT_EQ(pdf.parts.size(), 2u);
  EXPECT_NE(pdf.parts[0].body.find("Delivery Information attached."), std::string::npos);
  EXPECT_TRUE(std::regex_match(pdf.parts[1].filename, std::regex(R"(DELIVERY_\d{14}_80001\.pdf)")))
      << pdf.parts[1].filename;
  EXPECT_EQ(pdf.parts[1].body.substr(0, 5), "%PDF-");

  const auto& line = mails[1];
  EXPECT_EQ(line.header("to"), "edi@network.test");
  EXPECT_EQ(line.header("subject"), "Network delivery");
  ASSERT_EQ(line.parts.size(), 2u);
  EXPECT_TRUE(std::regex_match(line.parts[1].filename, std::regex(R"(DELIVERY_\d{14}_80001\.csv)")));
  EXPECT_EQ(line.parts[1].body,
            "\"BRQ123\",\"80001\",\"R77\",05032016,0805,\"BOTANY: HALVIK FORWARDING\",\"RIVERSIDE: WIDGET "
            "CO\",\"J O'NEIL\",,,\"\",02\r\n");

  // The partner's message stays in the folder (its address is not an e-mail).
  std::string xmlName;
  for (const auto& n : namesIn(out))
    if (n.size() > 4 && n.substr(n.size() - 4) == ".xml") xmlName = n;
  ASSERT_TRUE(std::regex_match(xmlName, std::regex(R"(YRB_\d{14}\.xml)"))) << xmlName;
  const std::string xml = fileBytes(out / xmlName);
  std::smatch when;
  ASSERT_TRUE(std::regex_search(
      xml, when, std::regex(R"(<Date>(\d{4}-\d\d-\d\d)</Date>\r\n      <Time>(\d{1,2}:\d\d:\d\d)</Time>)")));
  EXPECT_EQ(xml, replaced(replaced(crlf(kDoverMessage), "2026-12-14", when[1]), "9:07:00", when[2]));
  EXPECT_EQ(namesIn(out).size(), 3u) << "pdf, csv and xml";

  const std::string log = logText();
  EXPECT_NE(log.find("<Job No: 80001><Client: HALV><Action: PICKEDUP><Service: ROAD>"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Procedure: WZ_DELIVERY"), std::string::npos);
  EXPECT_NE(log.find("TO: (FTP) ftp.partner.test"), std::string::npos);
  EXPECT_EQ(log.find("NOTME"), std::string::npos) << "a rule of another service does not apply";
  EXPECT_EQ(log.find("99999"), std::string::npos);
}

TEST_F(TriggerServiceTest, OutputNotProducedIsNotMailed) {
  rule("DELIVERY", "", "PDF", "EM", "pod@client.test");
  rule("DELIVERY", "", "BRQ", "EM", "edi@network.test", "A");
  dropFile(tree.path, "not-a-folder", "x");
  setting("Milestone Files Folder", (tree.path / "not-a-folder").string());
  ASSERT_TRUE(service.start());
  queue("DELIVERY");
  ASSERT_TRUE(service.cycle());
  EXPECT_TRUE(smtp().received().empty()) << "no mail names a file that was not written";
  EXPECT_NE(logText().find("cannot be made"), std::string::npos);
  EXPECT_EQ(queued(), "");
}

TEST_F(TriggerServiceTest, OutputsOfOneSecondKeepTheirOwnNames) {
  rule("DELIVERY", "", "BRQ", "EM", "a@network.test", "A");
  rule("DELIVERY", "ROAD", "BRQ", "EM", "b@network.test", "B");
  ASSERT_TRUE(service.start());
  queue("DELIVERY");
  queue("DELIVERY");
  ASSERT_TRUE(service.cycle());
  const auto names = namesIn(out);
  ASSERT_EQ(names.size(), 4u);
  std::set<std::string> lines;
  for (const auto& n : names) lines.insert(fileBytes(out / n));
  EXPECT_EQ(lines.size(), 2u) << "two lines, each written twice, none lost";
  EXPECT_EQ(smtp().received().size(), 4u);
}

// The server undoes an event's work after its output was decided (the event's removal
// raises the deadlock error on two cycles, standing in for real deadlocks): no file is
// written and no mail sent for a try that did not happen, and the cycle whose removal
// commits writes and mails once.
TEST_F(TriggerServiceTest, AnEventWhoseWorkTheServerUndidIsMailedOnceWhenItCommits) {
  rule("DELIVERY", "", "BRQ", "EM", "edi@network.test", "A");
  ASSERT_TRUE(service.start());
  queue("DELIVERY");
  runOk("DROP TRIGGER IF EXISTS inv_triggers_undone");
  runOk(
      "CREATE TRIGGER inv_triggers_undone BEFORE DELETE ON inv_triggers FOR EACH ROW SIGNAL SQLSTATE '40001' "
      "SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found when trying to get lock'");
  for (int i = 0; i < 2; ++i) (void)service.cycle();
  EXPECT_EQ(queued(), "DELIVERY");
  EXPECT_EQ(smtp().received().size(), 0u);
  EXPECT_EQ(namesIn(out), std::vector<std::string>{});
  runOk("DROP TRIGGER inv_triggers_undone");
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(queued(), "");
  EXPECT_EQ(smtp().received().size(), 1u);
  EXPECT_EQ(namesIn(out).size(), 1u);
}

// The service is stopped right after the commit that removed an event, before its mail:
// the mail is owed, and the service started again sends it once. The database server then
// drops the answer to the commit of an event's work it made: the work is found landed and
// its mail sent once.
TEST_F(TriggerServiceTest, AnEventsMailIsSentOnceWhenTheServiceOrTheCommitsAnswerIsLost) {
  rule("DELIVERY", "", "BRQ", "EM", "edi@network.test", "A");
  queue("DELIVERY");
  ASSERT_TRUE(test::killedAfterCommit(
      [] {
        TriggerService stopped;
        if (stopped.start()) (void)stopped.cycle();
      },
      [&] { return queued().empty(); }));
  EXPECT_EQ(queued(), "");
  EXPECT_EQ(smtp().received().size(), 0u) << "stopped before its mail";
  ASSERT_TRUE(service.start());
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(smtp().received().size(), 1u);
  EXPECT_EQ(namesIn(out).size(), 1u);
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(smtp().received().size(), 1u) << "once";

  queue("DELIVERY");
  bool dropped = false;  // the one commit whose answer is lost
  db::setCommitWatchForTests([&](db::Connection&, bool sent) {
    if (!sent || dropped || !queued().empty()) return false;
    return dropped = true;
  });
  const bool cycled = service.cycle();
  db::setCommitWatchForTests(nullptr);
  EXPECT_TRUE(cycled);
  EXPECT_EQ(queued(), "");
  EXPECT_EQ(smtp().received().size(), 2u) << "the second event's mail, once";
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(smtp().received().size(), 2u);
}

TEST_F(TriggerServiceTest, EventNamesAreComparedExactly) {
  rule("DELIVERY", "", "BRQ", "EM", "edi@network.test", "A");
  rule("Delivery", "", "BRQ", "EM", "mixed@network.test", "M");
  ASSERT_TRUE(service.start());
  queue("Delivery");
  queue("delivery");
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(queued(), "Delivery") << "the milestone event is not the service's";
  EXPECT_TRUE(smtp().received().empty()) << "'delivery' matches neither rule and makes no output";
  EXPECT_EQ(integration::consumerOfJobEvent("DELIVERY"), integration::JobEventConsumer::Notifications);
  EXPECT_EQ(integration::consumerOfJobEvent("Delivery  "), integration::JobEventConsumer::MilestoneFiles);
}

TEST_F(TriggerServiceTest, StartRefusesWithoutItsFolderOrSender) {
  setting("Milestone Files Folder", "");
  setting("SmtpSenderAddress", "");
  EXPECT_FALSE(service.start());
  EXPECT_EQ(
      service.startMessages,
      (std::vector<std::string>{
          "Please enter a valid directory entry for \"Milestone Files Folder\" in System Parameters",
          "The System Parameter \"SmtpSenderAddress\" must contain the email address emails will be send by",
          "There are  2 critical errors. Please fix System variables and try again."}));
}

TEST_F(TriggerServiceTest, OlderSettingsRowsBecomeOneRule) {
  runOk("DELETE FROM notify_options");
  runOk("DELETE FROM systable WHERE VARIABLENAME LIKE 'Milestone%For%'");
  putSetting("Milestone_For_HALV_Email_Address_To1", "ops@partner.test");
  putSetting("Milestone_For_HALV_Delivery_Format", "WZYRB/AIR");
  putSetting("Milestone_For_ACME_Delivery_Format", "brq:abc123");  // no address: the rule goes again
  putSetting("MilestoneXForXKEEP_Delivery_Format", "BRQ");         // not an older row
  // Other clients' rules without an address (an FTP rule) or without a format stay.
  rule("DELIVERY", "", "DOVER", "FTP", "", "YRB");
  runOk("UPDATE notify SET CLIENT_CODE = 'OTHR'");
  runOk(
      "INSERT INTO notify (CLIENT_CODE, SERVICE, ACTION, ADDRESS_TYPE, ADDRESS) VALUES "
      "('SOME', '', 'PickUp', 'EM', 'a@some.test')");
  ASSERT_TRUE(service.start());
  EXPECT_EQ(
      text("SELECT GROUP_CONCAT(CONCAT_WS('|', CLIENT_CODE, SERVICE, ACTION, ADDRESS_TYPE, FORMAT, PARAMS, "
           "EMAIL_SUBJECT, ADDRESS) ORDER BY CLIENT_CODE) FROM notify"),
      "HALV||DELIVERY|EM|WZAIR|YRB|partner:yrb,message:shpste|ops@partner.test,"
      "OTHR||DELIVERY|FTP|DOVER|YRB||,SOME||PickUp|EM||||a@some.test");
  EXPECT_EQ(count("SELECT COUNT(*) FROM systable WHERE VARIABLENAME LIKE 'Milestone\\_For\\_%'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM systable WHERE VARIABLENAME = 'MilestoneXForXKEEP_Delivery_Format'"),
            1);
  EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT(OPTION_TYPE, '/', OPTION_VALUE) ORDER BY OPTION_TYPE, "
                 "OPTION_VALUE) FROM notify_options"),
            "ACTION/DELIVERY,FORMAT/DOVER,FORMAT/WZAIR");
  TriggerService again;
  ASSERT_TRUE(again.start());
  EXPECT_EQ(count("SELECT COUNT(*) FROM notify_options"), 3) << "a second start adds nothing";
}

TEST_F(TriggerServiceTest, TwoCopiesAtOnceHandleEachEventOnce) {
  rule("DELIVERY", "", "BRQ", "EM", "edi@network.test", "A");
  constexpr int kJobs = 30;
  for (int i = 1; i < kJobs; ++i) {
    runOk("INSERT INTO inv (JOB_NO, CLIENT_CODE, SERVICE, JOB_DATE) VALUES (?, 'HALV', 'ROAD', '2026-03-02')",
          {static_cast<long long>(80001 + i)});
  }
  for (int i = 0; i < kJobs; ++i) queue("DELIVERY", 80001 + i);
  for (int i = 0; i < kJobs; ++i) queue("PickUp", 80001 + i);
  std::atomic<int> failures{0};
  auto copy = [&] {
    TriggerService s;
    if (!s.start() || !s.cycle()) ++failures;
  };
  std::thread a(copy), b(copy);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers WHERE ACTION COLLATE utf8mb4_bin = 'PickUp'"), kJobs)
      << "the milestone files' rows stay";
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers WHERE ACTION COLLATE utf8mb4_bin = 'DELIVERY'"), 0);
  std::multiset<std::string> jobs;
  for (const auto& m : smtp().received()) jobs.insert(m.header("subject"));
  EXPECT_EQ(jobs.size(), static_cast<std::size_t>(kJobs));
  EXPECT_EQ(std::set<std::string>(jobs.begin(), jobs.end()).size(), static_cast<std::size_t>(kJobs))
      << "no event sent twice";
}

}  // namespace
}  // namespace vok::test
