#include <vector>

#include "devices/server/reply_handlers.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace vok::devices {

namespace {

// The message as the log shows it: a long content is left out.
std::string shownMessage(const std::string& text) {
  const auto at = text.find("Content=");
  if (at == std::string::npos) return clip(text);
  return text.substr(0, at + 8) + "... (Image data suppressed) ...";
}

}  // namespace

void readDeviceMessages(DeviceServer& server) {
  std::vector<long long> waiting;
  {
    db::Statement st;
    if (!st.run("SELECT ID FROM ws_message_in ORDER BY ID LIMIT " + std::to_string(server.replyBatch))) {
      server.sqlFailed("SELECT * FROM ws_message_in", st.error().describe());
      return;
    }
    while (st.fetch()) waiting.push_back(st.integer(1).value_or(0));
  }
  for (long long id : waiting) {
    db::Transaction tx;
    if (!tx.ok()) {
      server.sqlFailed("START TRANSACTION", tx.error().describe());
      return;
    }
    db::Statement st;
    if (!st.run("SELECT REF_ID, MSG FROM ws_message_in WHERE ID = ? FOR UPDATE SKIP LOCKED", {id})) {
      server.sqlFailed("SELECT * FROM ws_message_in WHERE ID = " + std::to_string(id), st.error().describe());
      return;
    }
    if (!st.fetch()) continue;  // handled meanwhile by another copy
    const long long refId = st.integer(1).value_or(0);
    const std::string text = st.text(2).value_or("");
    st.closeCursor();

    Outcome outcome = Outcome::Done;
    if (text.size() > contentWidth(server.variant()) + 4096) {
      server.logTraffic("---Msg From PDA---",
                        text.substr(0, 200) + "... (refused: " + std::to_string(text.size()) + " bytes)");
      server.warn("Reply " + std::to_string(id) + " refused: " + std::to_string(text.size()) +
                  " bytes is more than a device message holds");
      outcome = Outcome::Refused;
    } else if (!validUtf8(text)) {
      server.warn("Reply " + std::to_string(id) + " refused: the text is not UTF-8");
      outcome = Outcome::Refused;
    } else {
      if (server.isMsglane())
        server.logTraffic("---Msg From PDA---", shownMessage(text));
      else
        server.logTraffic("", text.substr(0, 1000));
      const DeviceValues values = parseDeviceMessage(text, server.variant());
      outcome = dispatchMessage(server, values,
                                refId > 0 && refId <= 0xFFFFFFFFll ? static_cast<std::uint32_t>(refId) : 0);
    }
    if (outcome == Outcome::Failed) {
      // Everything the handler wrote is undone with the transaction; the reply and the
      // ones after it wait for the next cycle.
      server.warn("Reply " + std::to_string(id) + " kept for the next cycle: its handler did not complete");
      return;
    }
    db::Statement del;
    if (!del.run("DELETE FROM ws_message_in WHERE ID = ?", {id})) {
      server.sqlFailed("DELETE FROM ws_message_in WHERE ID = " + std::to_string(id), del.error().describe());
      return;
    }
    if (!tx.commit()) {
      server.sqlFailed("COMMIT of reply " + std::to_string(id), tx.error().describe());
      return;
    }
  }
}

}  // namespace vok::devices
