#pragma once
// Older installations kept one notification rule per client in `SYSTABLE` rows named
// "Milestone_For_" + client + 18 more characters (the address) and "Milestone_For_" +
// client + 16 more characters ending "_Format" (the format). At start the service turns
// them into `NOTIFY` rules for "DELIVERY" on every service, e-mailed, and removes them;
// while no rule was added the rows stay and are read again at the next start. It is
// one transaction: all of it, or nothing.
#include <string>

namespace vok::integration {

struct OlderRulesConversion {
  int rulesAdded = 0;
  bool failed = false;
  std::string problem;
};

OlderRulesConversion convertOlderNotifySettings();

}  // namespace vok::integration
