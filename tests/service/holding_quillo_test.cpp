// The holding model's generated sequences and the sequences they found, on QuilloCon
// (tests/service/holding_sequences.h).
#include "tests/service/holding_sequences.h"

static auto* const holdingQuilloConTestEnv =
    ::testing::AddGlobalTestEnvironment(new vok::test::DictionaryDatabase("holding"));

namespace vok::test::holding {

class HoldingOnQuilloCon : public HoldingSequences {};

TEST_F(HoldingOnQuilloCon, GeneratedSequencesKeepTheModel) {
  TableServer s(Variant::Quillo);
  DeviceServer& server = s.server;
  TableRoad road(server, gateway);
  generated(road, server, kSequencesInCi);
}

TEST_F(HoldingOnQuilloCon, FoundSequencesKeepTheModel) {
  TableServer s(Variant::Quillo);
  DeviceServer& server = s.server;
  TableRoad road(server, gateway);
  fixed(road, server, kFound);
}

}  // namespace vok::test::holding
