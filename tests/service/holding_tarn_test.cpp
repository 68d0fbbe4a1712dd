// The holding model's generated sequences and the sequences they found, on tarnCon
// (tests/service/holding_sequences.h).
#include "tests/service/holding_sequences.h"

static auto* const holdingTarnConTestEnv =
    ::testing::AddGlobalTestEnvironment(new vok::test::DictionaryDatabase("holding"));

namespace vok::test::holding {

class HoldingOnTarnCon : public HoldingOnTarn {};

TEST_F(HoldingOnTarnCon, GeneratedSequencesKeepTheModel) {
  TarnServer t;
  ASSERT_NO_FATAL_FAILURE(openTarn(t));
  DeviceServer& server = t.server;
  FleetRoad& road = *t.road;
  generated(road, server, kSequencesInCi);
}

TEST_F(HoldingOnTarnCon, FoundSequencesKeepTheModel) {
  TarnServer t;
  ASSERT_NO_FATAL_FAILURE(openTarn(t));
  DeviceServer& server = t.server;
  FleetRoad& road = *t.road;
  fixed(road, server, kFound);
}

}  // namespace vok::test::holding
