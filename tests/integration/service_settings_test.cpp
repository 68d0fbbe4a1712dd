// The pieces the import services share: the service e-mail settings and the rows they
// add, the daily log writer, and the checked readers of values from job files.
#include <gtest/gtest.h>

#include "integration/library/field_values.h"
#include "integration/library/log_writer.h"
#include "integration/library/service_email.h"
#include "tests/integration/integration_fixture.h"

using namespace vok;
using namespace vok::test;
using namespace vok::integration;

// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership of it, so nothing here may delete the pointer.
static auto* const serviceSettingsTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("integration"));

namespace {

class ServiceEmailTest : public ::testing::Test {
 protected:
  // Rows that one test adds would count as stored settings in the next, so each test starts from
  // an empty table; the row count of 5 further down also relies on this.
  void SetUp() override { emptyTables({"SYSTABLE"}); }
};

TEST_F(ServiceEmailTest, EmptyTableGivesDefaultsAndAddsFiveRows) {
  TempTree cwd;
  const fs::path before = fs::current_path();
  // The default PDF folder is the folder the process is in, so setup runs inside a temporary one
  // whose path the test knows. The old folder is restored before the checks and before the
  // temporary one goes out of scope.
  fs::current_path(cwd.path);
  const ServiceEmail e = SetupServiceEmail();
  fs::current_path(before);
  EXPECT_EQ(e.domain, "");
  EXPECT_EQ(e.server, "");
  // The default sender is "admin@" followed by the domain, so a blank domain leaves just "admin@".
  EXPECT_EQ(e.sender, "admin@");
  EXPECT_EQ(e.recipient, "admin@");
  EXPECT_EQ(e.port, 25);
  EXPECT_EQ(e.pdfFolder, cwd.path.string());
  EXPECT_EQ(settingRow("SmtpDomain"), "");
  EXPECT_EQ(settingRow("SmtpDefaultServer"), "");
  EXPECT_EQ(settingRow("SmtpSenderAddress"), "") << "added blank, so the next start asks for it";
  EXPECT_EQ(settingRow("SmtpDefaultPort"), "25");
  EXPECT_EQ(settingRow("PDF-Folder"), cwd.path.string());
}

TEST_F(ServiceEmailTest, DomainAloneGivesServerAndSender) {
  putSetting("SmtpDomain", "firm.test");
  const ServiceEmail e = SetupServiceEmail();
  EXPECT_EQ(e.server, "firm.test");
  EXPECT_EQ(settingRow("SmtpDefaultServer"), "firm.test");
  EXPECT_EQ(e.sender, "admin@firm.test");
  // The sender above was built from the domain, not read from a row, and this flag is how a caller
  // can tell the two apart.
  EXPECT_TRUE(e.senderSettingBlank);
}

TEST_F(ServiceEmailTest, StoredValuesAreTakenAndNothingIsAdded) {
  putSetting("SmtpDomain", "firm.test");
  putSetting("SmtpDefaultServer", "mail.firm.test");
  putSetting("SmtpSenderAddress", "jobs@firm.test");
  putSetting("SmtpDefaultPort", "587");
  putSetting("PDF-Folder", "/srv/pdf");
  const ServiceEmail e = SetupServiceEmail();
  EXPECT_EQ(e.server, "mail.firm.test");
  EXPECT_EQ(e.sender, "jobs@firm.test");
  EXPECT_FALSE(e.senderSettingBlank);
  EXPECT_EQ(e.port, 587);
  EXPECT_EQ(e.pdfFolder, "/srv/pdf");
  db::Statement st;
  // Both calls must succeed before a column is read, hence the assertion that ends the test. Five
  // rows went in, so any count above 5 means setup added one despite a stored value.
  ASSERT_TRUE(st.run("SELECT COUNT(*) FROM systable") && st.fetch());
  EXPECT_EQ(st.integer(1), 5);
}

TEST(LogWriter, LinesCarryTheTimeLoseTrailingBlanksAndAreCut) {
  TempTree dir;
  LogWriterClass log;
  log.Init("XML_Jobs_and_a_prefix_too_long");
  EXPECT_EQ(log.LOG_FILE_PREFIX, "XML_Jobs_and_a_pref") << "19 characters";
  log.Init("XML_Jobs_");
  log.LOG_FOLDER = dir.path.string();
  log.Append("vokxml Started   ");
  log.Append(std::string(1200, 'x'));
  EXPECT_EQ(log.LOG_FILE_PATH, (dir.path / ("XML_Jobs_" + Date::today().toSql() + ".log")).string());
  const std::string text = fileBytes(log.LOG_FILE_PATH);
  const auto firstEnd = text.find("\r\n");
  // Without a line end, firstEnd + 2 would wrap around and the substrings below would be
  // meaningless, so the test stops here.
  ASSERT_NE(firstEnd, std::string::npos);
  // Eight characters of time come first, then two blanks and the message, whose three trailing
  // blanks are gone.
  EXPECT_EQ(text.substr(8, firstEnd - 8), "  vokxml Started");
  EXPECT_EQ(text[2], ':');
  const std::string second = text.substr(firstEnd + 2);
  // The ten leading characters count towards the limit, so 990 of the 1,200 x's remain; the 2 is
  // the line end, which is added after the cut.
  EXPECT_EQ(second.size(), 1000u + 2u) << "the whole line is cut at 1,000 characters";
}

TEST(LogWriter, EmptyFolderMeansTheCurrentFolder) {
  TempTree cwd;
  const fs::path before = fs::current_path();
  fs::current_path(cwd.path);
  LogWriterClass log;
  log.Init("XML_Jobs_");
  log.Append("here");
  fs::current_path(before);
  // Checked after moving back, so the folder must have been stored while the log was in use.
  EXPECT_EQ(log.LOG_FOLDER, cwd.path.string());
  EXPECT_TRUE(fs::exists(cwd.path / ("XML_Jobs_" + Date::today().toSql() + ".log")));
}

TEST(FieldValues, ReadersTakeOnlyWhatFitsTheField) {
  EXPECT_EQ(readJobNumber("5000"), 5000u);
  // The ten-digit number would fit in 32 bits and is still refused, as are zero and any text with
  // more than digits in it.
  for (const char* bad : {"", "0", "1 OR 1=1", "-5", "12a", "1234567890", "5000; DROP TABLE inv"})
    EXPECT_FALSE(readJobNumber(bad)) << bad;
  EXPECT_EQ(readDashedDate("2024-03-05"), day(2024, 3, 5));
  // The day comes first here: 05/03 is 5 March. Single digits are accepted too, unlike in the
  // dashed form below.
  EXPECT_EQ(readSlashedDate("05/03/2024"), day(2024, 3, 5));
  EXPECT_EQ(readSlashedDate("5/3/2024"), day(2024, 3, 5));
  EXPECT_EQ(readCompactDate("20240131"), day(2024, 1, 31));
  // The first two have the right shape but name days that don't exist, 2023 being no leap year;
  // the others fail on shape.
  for (const char* bad : {"2024-02-30", "2023-02-29", "24-03-05", "2024/03/05", "2024-3-5", "x"})
    EXPECT_FALSE(readDashedDate(bad)) << bad;
  EXPECT_FALSE(readCompactDate("20241301"));
  EXPECT_EQ(readColonTime("17:30"), Time::fromHms(17, 30, 0));
  EXPECT_EQ(readColonTime("07:05:09"), Time::fromHms(7, 5, 9));
  for (const char* bad : {"24:00", "12:60", "1:2:3:4", "noon", "12"}) EXPECT_FALSE(readColonTime(bad)) << bad;
  EXPECT_EQ(readCompactTime("1730"), Time::fromHms(17, 30, 0));
  EXPECT_EQ(readNumber("1,250.5", 9, 2), dec("1250.5"));
  EXPECT_EQ(readNumber(" 125.25 ", 7, 1), dec("125.25"));
  // Empty text reads as zero here, whereas readJobNumber refuses it.
  EXPECT_EQ(readNumber("", 7, 1), dec("0"));
  // Seven digits with one place leave six for the whole part. Rounding to one place gives
  // 1000000.0, which needs seven, so the range has to be checked after rounding.
  EXPECT_FALSE(readNumber("999999.95", 7, 1)) << "rounds beyond the field";
  EXPECT_FALSE(readNumber("1000000", 7, 1));
  EXPECT_FALSE(readNumber("0 OR 1=1", 7, 1));
  EXPECT_FALSE(readNumber("1e5", 7, 1));
  EXPECT_EQ(readNumber("-12,345,678.5", 9, 1), dec("-12345678.5"));
  // A comma reads only between groups of three digits of the whole part.
  for (const char* bad : {"1,5", "12,34,5", "0,050", ",500", "1,500,", "1,5000", "1.5,0", "-1,5"})
    EXPECT_FALSE(readNumber(bad, 9, 3)) << bad;
  EXPECT_EQ(readWhole("21,500", 0, 4294967295LL), 21500);
  for (const char* bad : {"21,50", "2,1500", ",215"}) EXPECT_FALSE(readWhole(bad, 0, 4294967295LL)) << bad;
  EXPECT_FALSE(readWhole("40000", 0, 32767));
  // Blanks around a number are nothing; inside it a blank is a group mark as a comma is,
  // only between groups of three digits.
  EXPECT_EQ(readWhole(" 15\t", 0, 32767), 15);
  EXPECT_EQ(readWhole("1 500", 0, 32767), 1500);
  EXPECT_EQ(readNumber("1 500.25", 9, 2), dec("1500.25"));
  EXPECT_EQ(readNumber("-12 345 678.5", 9, 1), dec("-12345678.5"));
  // A tab is dropped at the ends but is no group mark inside, and a blank after the decimal point
  // never is one.
  for (const char* bad : {"1 5", "1 50", "12 .5", "- 5", "1 500 0", "1.500 0", "1\t500", "1\n500", " 1 5 "}) {
    EXPECT_FALSE(readNumber(bad, 9, 3)) << bad;
    EXPECT_FALSE(readWhole(bad, -32768, 32767)) << bad;
  }
  // A whole number may be written with places of 0, never with a fraction.
  EXPECT_EQ(readWhole("12345.0", 0, 32767), 12345);
  EXPECT_EQ(readWhole("10,000.00", 0, 32767), 10000);
  // The last one has a zero fraction and fails only on the range, as 40000 is above 32767.
  for (const char* bad : {"12345.5", "1.05", ".0", "40000.0"}) EXPECT_FALSE(readWhole(bad, 0, 32767)) << bad;
  // More places than the field keeps are rounded by it, whatever the text's length.
  EXPECT_EQ(readNumber("0.456700000", 7, 3), dec("0.4567"));
  EXPECT_EQ(invalidValueLine("X", "Client"), "Value \"X\" in TAG \"Client\" is invalid.\r\n");
}

}  // namespace
