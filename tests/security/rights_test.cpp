// Rights per procedure on the real server: masks, named rights, the administrator's
// every right, the lock and the log-out taking rights away, and the rights editor.
#include "platform/security/rights.h"

#include <gtest/gtest.h>

#include "platform/security/rights_editor.h"
#include "tests/security/kit_fixture.h"

using namespace vok;
using namespace vok::security;

// Checks the link between right names and mask bits: a name's place in a bar-separated list
// selects its bit, and an operator's stored mask per procedure is tested against it. The first
// test needs no login; the fixture tests add operators, log them in and give masks through
// adminHandle. They then read the result back through the operator's own handle. Handles carry the
// state, so locking or logging out changes the answers without touching the stored mask.
static auto* const rightsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("secrights"));

namespace {

using RightsTest = test::KitTest;

// The empty second name keeps its place, so "Change" stays third and has bit 4, not 2.
const std::string kUserNames = joinRightNames({"Access", "", "Change"});

TEST(RightNames, SplitJoinAndBits) {
  EXPECT_EQ(kUserNames, "Access||Change|||||||||||||||||||||||||||||");
  // 31 bars separate 32 names, one for each bit of the mask.
  EXPECT_EQ(std::count(kUserNames.begin(), kUserNames.end(), '|'), 31);
  struct Case {
    std::string list;
    const char* right;
    std::uint32_t bit;
  } cases[] = {
      {kUserNames, "Access", 1u},
      {kUserNames, "change", 4u},
      {kUserNames, "", 0u},
      {kUserNames, "Delete", 0u},
      {"", "Access", 1u},
      {"Access|Costing Information|Delete Pack ID", "Delete Pack ID", 4u},
      {std::string(40, '|') + "X", "X", 0u},  // beyond the 32nd name
  };
  // Names match without regard to case, and an empty name has no bit although the list has empty
  // places. "Access" yields 1 even from an empty list.
  for (const Case& c : cases) EXPECT_EQ(rightBit(c.list, c.right), c.bit) << c.list << " / " << c.right;
  EXPECT_EQ(splitRightNames("a|b").size(), 32u);
}

TEST_F(RightsTest, MasksByCase) {
  std::uint32_t clerkId = addOperator("clerk", "right-password");
  std::uint32_t bossId = addOperator("boss", "right-password", true);
  LoginHandle clerk = login("clerk", "right-password", "TEST").handle;
  LoginHandle boss = login("boss", "right-password", "TEST").handle;
  ASSERT_EQ(setRights(adminHandle, clerkId, "BrowseSYSUSER", 5u), KitStatus::Ok);
  ASSERT_EQ(setRights(adminHandle, clerkId, "UpdateINVzenta", 1u), KitStatus::Ok);
  ASSERT_EQ(setRights(adminHandle, clerkId, "UpdateINVzenta", 3u), KitStatus::Ok);  // changed, not added
  struct Case {
    LoginHandle who;
    const char* procedure;
    std::uint32_t mask;
  } cases[] = {
      {clerk, "BrowseSYSUSER", 5u},
      {clerk, "browsesysuser", 5u},
      {clerk, "UpdateINVzenta", 3u},
      {clerk, "CloseApp", 0u},
      {clerk, "", 0u},
      {boss, "CloseApp", kEveryRight},
      {adminHandle, "Anything", kEveryRight},
      {0, "BrowseSYSUSER", 0u},
      {12345, "BrowseSYSUSER", 0u},
  };
  // The administrators get every right even for a procedure nobody declared, while handle 0 and
  // the unknown handle 12345 get none.
  for (const Case& c : cases) EXPECT_EQ(allowedMask(c.who, c.procedure), c.mask) << c.procedure;
  (void)bossId;

  EXPECT_EQ(declareRights(clerk, "BrowseSYSUSER", kUserNames), KitStatus::Ok);
  EXPECT_TRUE(hasRight(clerk, "BrowseSYSUSER", "Change"));
  EXPECT_TRUE(hasRight(clerk, "BrowseSYSUSER", "Access"));
  EXPECT_FALSE(hasRight(clerk, "UpdateINVzenta", "Costing Information"));  // names not declared
  // The list given in the call stands in for the missing declaration: "Costing Information" is
  // second, so bit 2, and mask 3 contains it.
  EXPECT_TRUE(hasRight(clerk, "UpdateINVzenta", "Costing Information", "Access|Costing Information"));

  // Only administrators give rights, to operators that exist.
  EXPECT_EQ(setRights(clerk, clerkId, "CloseApp", 1u), KitStatus::NotAllowed);
  EXPECT_EQ(setRights(adminHandle, 999999, "CloseApp", 1u), KitStatus::NotFound);
  EXPECT_EQ(allowedMask(clerk, "CloseApp"), 0u);

  // A locked screen or a log-out takes every right away.
  ASSERT_EQ(lockScreen(clerk), KitStatus::Ok);
  EXPECT_EQ(allowedMask(clerk, "BrowseSYSUSER"), 0u);
  ASSERT_EQ(unlockScreen(clerk, "right-password"), KitStatus::Ok);
  // The mask returns unchanged after the unlock, so a lock hides rights and does not delete them.
  EXPECT_EQ(allowedMask(clerk, "BrowseSYSUSER"), 5u);
  logout(clerk);
  EXPECT_EQ(allowedMask(clerk, "BrowseSYSUSER"), 0u);
}

TEST_F(RightsTest, RightsEditorLoadsEveryOperatorAndSavesTheTicks) {
  std::uint32_t clerkId = addOperator("clerk", "right-password");
  LoginHandle clerk = login("clerk", "right-password", "TEST").handle;
  RightsEditorModel model;
  EXPECT_EQ(loadRightsEditor(clerk, "BrowseSYSUSER", kUserNames, model), KitStatus::NotAllowed);
  EXPECT_TRUE(model.rows.empty());

  ASSERT_EQ(loadRightsEditor(adminHandle, "BrowseSYSUSER", kUserNames, model), KitStatus::Ok);
  ASSERT_EQ(model.rows.size(), 2u);
  EXPECT_EQ(model.rightNames[2], "Change");
  // This test never calls declareRights itself; the names are in place once the editor has loaded.
  EXPECT_EQ(declaredRightNames("BrowseSYSUSER"), kUserNames);
  for (auto& r : model.rows) {
    EXPECT_EQ(r.admin, r.login == "admin");
    if (r.operatorId == clerkId) r.mask = 1u;
  }
  ASSERT_EQ(saveRightsEditor(adminHandle, model), KitStatus::Ok);
  // The clerk logged in before the save, yet the new mask holds for that same handle without
  // another login.
  EXPECT_EQ(allowedMask(clerk, "BrowseSYSUSER"), 1u);
  EXPECT_FALSE(hasRight(clerk, "BrowseSYSUSER", "Change"));
  EXPECT_EQ(saveRightsEditor(clerk, model), KitStatus::NotAllowed);
}

}  // namespace
