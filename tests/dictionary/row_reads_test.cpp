// The generated row-by-key reads and the does-a-row-exist check.
#include <gtest/gtest.h>

#include "dictionary/reads/custfile.h"
#include "platform/table/row_read.h"
#include "tests/support/dictionary_db.h"

using namespace vok;

// Checks two ways of asking for a CUSTFILE row: dict::readRow, which fills a record by client
// code, and table::rowExists, which answers for a chosen key and a list of values. Each test first
// stores the same two clients, so neither depends on what the other left behind. The static's
// initialiser registers the database environment before the tests run, and googletest then owns
// the object.
static auto* const rowReadsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("dict_reads"));

namespace {
void storeClients() {
  test::emptyTables({"CUSTFILE"});
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(
      c.execute("INSERT INTO custfile (CLIENT_CODE, NAME, ID) VALUES ('ACME', 'ACME PTY LTD', 7), "
                "('BETA', 'BETA TRADING', 8)"))
      << c.lastError().describe();
}
}  // namespace

TEST(RowReads, ReadsTheRowByItsKeyAndClearsWhenThereIsNone) {
  storeClients();
  // A marker in the global record: the reads below fill the local client instead, so this text
  // must outlast them.
  CUSTFILE.NAME = "the thread's buffer";
  dict::CUSTFILE_Record client;
  struct Case {
    const char* code;
    bool found;
    const char* name;
  } cases[] = {{"ACME", true, "ACME PTY LTD"},
               {"beta", true, "BETA TRADING"},  // codes compare without case, as the key does
               {"NONE", false, ""},             // after a found row: nothing of it stays
               {"BETA", true, "BETA TRADING"}};
  for (const auto& c : cases) {
    const table::RowRead read = dict::readRow(client, c.code);
    EXPECT_EQ(read.found, c.found) << c.code;
    EXPECT_FALSE(read.failed) << c.code;
    EXPECT_EQ(client.NAME.clip(), c.name) << c.code;
    // The case before NONE left ID 8 in the record, so a read that cleared only the name would
    // show here.
    if (!c.found) {
      EXPECT_EQ(client.ID, 0) << c.code;
    }
  }
  EXPECT_EQ(CUSTFILE.NAME.clip(), "the thread's buffer");  // the reads leave the buffer alone
}

TEST(RowReads, RowExistsByAnyKeyOrItsLeadingComponents) {
  storeClients();
  using R = dict::CUSTFILE_Record;
  struct Case {
    table::KeyId key;
    std::vector<db::Param> values;
    bool exists;
  } cases[] = {
      {R::CODE_KEY, {"ACME"}, true},
      {R::CODE_KEY, {"acme"}, true},
      {R::CODE_KEY, {"ACM"}, false},
      {R::NAME_KEY, {"BETA TRADING", "BETA"}, true},
      {R::NAME_KEY, {"BETA TRADING", "ACME"}, false},
      {R::NAME_KEY, {"ACME PTY LTD"}, true},  // the leading component alone
      {R::ID_KEY, {8}, true},
      {R::ID_KEY, {9}, false},
  };
  // No row and a failed query are separate answers: ID 9 must give found false and failed false.
  // ACM finds nothing although ACME is stored, so a value is compared whole and not as a prefix.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const table::RowRead r = table::rowExists(ACCESS_CUSTFILE, cases[i].key, cases[i].values);
    EXPECT_EQ(r.found, cases[i].exists) << "case " << i;
    EXPECT_FALSE(r.failed) << "case " << i;
  }
}
