// `EMAIL_SETUP` on the real server: each setting read, defaulted and added when missing,
// and the sender taken from the operator before the settings.
#include "services/mail/email_setup.h"

#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "services/settings/current_dir.h"
#include "tests/mail/mail_test_support.h"
#include "tests/services_core/service_test_support.h"
#include "tests/support/dictionary_db.h"

using namespace vok;
using Rows = std::map<std::string, std::optional<std::string>>;

// Registered during static initialisation; GoogleTest owns the environment and deletes it.
static auto* const emailSetupTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("mail_setup"));

class EmailSetup : public ::testing::Test {
 protected:
  // GLO is global and keeps its values between tests, so the fields involved are set again along
  // with the emptied tables.
  void SetUp() override {
    test::emptyTables({"SYSTABLE", "SYSUSER"});
    GLO.LOGIN_ID = "fred";
    // Not empty, so a test can tell a domain that was kept from one that was cleared.
    GLO.DOMAINNAME = "kept.example";
    GLO.EMAILSERVER = "";
    GLO.EMAILFROM = "";
    GLO.EMAILTO = "";
    GLO.EMAILPORT = 0;
  }
  // Names paired with nullopt are skipped, so their rows stay missing.
  void put(const Rows& rows) {
    for (const auto& [name, value] : rows)
      if (value) test::putSetting(name, *value);
  }
  // The counterpart of put(): nullopt here demands that the row does not exist, while an empty
  // string demands an empty row.
  void expectRows(const Rows& rows, const std::string& label) {
    for (const auto& [name, value] : rows) EXPECT_EQ(test::settingRow(name), value) << label << ": " << name;
  }
  test::ScratchDirectory scratch;
};

TEST_F(EmailSetup, EverySettingMissingIsAddedWithItsDefault) {
  EMAIL_SETUP();
  EXPECT_EQ(GLO.DOMAINNAME.view(), "kept.example") << "a missing domain row leaves the block's domain";
  EXPECT_EQ(GLO.EMAILSERVER.view(), "kept.example");
  EXPECT_EQ(GLO.EMAILFROM.view(), "fred@kept.example");
  EXPECT_EQ(GLO.EMAILTO.view(), "fred@kept.example");
  EXPECT_EQ(GLO.EMAILPORT, 25);
  expectRows({{"SmtpDomain", ""},
              {"SmtpDefaultServer", "kept.example"},
              {"SmtpSenderAddress", ""},
              {"SmtpDefaultPort", "25"},
              {"PDF-Folder", services::currentDirectory()}},
             "added");
}

// An empty or unusable value is replaced in the block only. In the last case the port becomes 25
// while its row still reads "none".
TEST_F(EmailSetup, StoredSettingsFillTheBlockAndEmptyOnesDefaultWithoutNewRows) {
  struct Case {
    const char* label;
    Rows stored;
    const char* server;
    const char* from;
    int port;
  } cases[] = {
      {"all set",
       {{"SmtpDomain", "firm.example"},
        {"SmtpDefaultServer", "mail.firm.example"},
        {"SmtpSenderAddress", "desk@firm.example"},
        {"SmtpDefaultPort", "2525"},
        {"PDF-Folder", "/srv/pdf"}},
       "mail.firm.example",
       "desk@firm.example",
       2525},
      {"empty values",
       {{"SmtpDomain", "firm.example"},
        {"SmtpDefaultServer", ""},
        {"SmtpSenderAddress", ""},
        {"SmtpDefaultPort", ""},
        {"PDF-Folder", ""}},
       "firm.example",
       "fred@firm.example",
       25},
      {"port that names no port",
       {{"SmtpDomain", "firm.example"}, {"SmtpDefaultPort", "none"}},
       "firm.example",
       "fred@firm.example",
       25},
  };
  for (const auto& c : cases) {
    // GoogleTest runs SetUp once per test, not per case. Without this call, rows and block values
    // of the previous case would carry over.
    SetUp();
    put(c.stored);
    EMAIL_SETUP();
    EXPECT_EQ(GLO.DOMAINNAME.view(), "firm.example") << c.label;
    EXPECT_EQ(GLO.EMAILSERVER.view(), c.server) << c.label;
    EXPECT_EQ(GLO.EMAILFROM.view(), c.from) << c.label;
    EXPECT_EQ(GLO.EMAILTO.view(), c.from) << c.label;
    EXPECT_EQ(GLO.EMAILPORT, c.port) << c.label;
    expectRows(c.stored, c.label);  // rows that existed are never rewritten
  }
}

// The sender is the user's own address if there is one, then the SmtpSenderAddress setting;
// login@domain, seen in the tests above, comes last.
TEST_F(EmailSetup, TheOperatorsOwnAddressWinsOverTheSenderSetting) {
  put({{"SmtpDomain", "firm.example"}, {"SmtpSenderAddress", "desk@firm.example"}});
  test::putUser("fred", "fred.smith@firm.example");
  test::putUser("anne", "");
  EMAIL_SETUP();
  EXPECT_EQ(GLO.EMAILFROM.view(), "fred.smith@firm.example");
  EXPECT_EQ(GLO.EMAILTO.view(), "fred.smith@firm.example");

  GLO.LOGIN_ID = "anne";  // a user row without an address falls back to the setting
  EMAIL_SETUP();
  EXPECT_EQ(GLO.EMAILFROM.view(), "desk@firm.example");

  // This login has no user row, so the setting applies as it does for anne.
  GLO.LOGIN_ID = "o'brien";  // quotes in the login are data, not SQL
  EMAIL_SETUP();
  EXPECT_EQ(GLO.EMAILFROM.view(), "desk@firm.example");
}
