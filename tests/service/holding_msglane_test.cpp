// The holding model's generated sequences and the sequences they found, on msglane
// (tests/service/holding_sequences.h).
#include "tests/service/holding_sequences.h"

// Registers the "holding" database for the whole test program, then runs the shared fixture's
// sequences against a msglane server. Each fixture test builds its own server and a road joining
// it to the fixture's gateway; the fixture resets the tables before each sequence and checks the
// model after each step. The last test uses no server and covers only the text form that replays
// and fixed cases are parsed from.
static auto* const holdingMsglaneTestEnv =
    ::testing::AddGlobalTestEnvironment(new vok::test::DictionaryDatabase("holding"));

namespace vok::test::holding {

class HoldingOnMsglane : public HoldingSequences {};

TEST_F(HoldingOnMsglane, GeneratedSequencesKeepTheModel) {
  TableServer s(Variant::Msglane);
  DeviceServer& server = s.server;
  TableRoad road(server, gateway);
  // The count is only a default that VOK_HOLDING_SEQUENCES overrides; 300 sequences of 60 steps
  // make 18000, past the 3000 from which each listed desk step must also have changed the tables.
  generated(road, server, kSequencesInCi);
}

TEST_F(HoldingOnMsglane, FoundSequencesKeepTheModel) {
  TableServer s(Variant::Msglane);
  DeviceServer& server = s.server;
  TableRoad road(server, gateway);
  fixed(road, server, kFound);
}

// The text of a sequence reads back as the same steps.
TEST(HoldingSequenceText, ReadsBackAsWritten) {
  const std::string text =
      "allocate J1 D7; allocate-behind J2 D8; take-off J1 D7; hand-after J1 D7 D9; hand-before J2 D8 D7; "
      "hand-message J1 D9 D8; mark J2 D9; run D9; run-behind D8; remove-from-device J1 D7; line-add J2 D10; "
      "line-delete J2 D10; percent J1 D8 60; job-form-resend J2; to-accounts J1; log-on D7; log-off D8; "
      "report D7 J1 job in-pda; report D8 J2 withdrawal unreachable older; report D9 J1 job in-pda "
      "never-sent; "
      "report D7 J2 withdrawal in-server twice; report D9 J1 control in-server; past-limit D9 J2; accept D7 "
      "J1; "
      "pick-up D7 J1; deliver D7 J1; read; send; delay; purge; drain";
  const auto steps = parseSequence(text);
  ASSERT_TRUE(steps.has_value());
  EXPECT_EQ(steps->size(), 31u);
  // Holds only for text spaced as sequenceText joins it, with "; " between steps and no "latest"
  // word.
  EXPECT_EQ(sequenceText(*steps), text);
  // One missing or unknown word rejects the whole sequence: here the driver is absent.
  EXPECT_FALSE(parseSequence("allocate J1").has_value());
  EXPECT_FALSE(parseSequence("report D7 J1 job lost").has_value());
  EXPECT_FALSE(parseSequence("report D7 J1 job in-pda soon").has_value());
  // A percentage step needs exactly four words, so a missing value is refused, not read as 0.
  EXPECT_FALSE(parseSequence("percent J1 D7").has_value());
}

}  // namespace vok::test::holding
