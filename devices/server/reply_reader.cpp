#include <algorithm>
#include <vector>

#include "devices/server/job_files.h"
#include "devices/server/reply_handlers.h"
#include "dictionary/tables/mdtxout.h"
#include "jobs/despatch/devices/device_queue.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"

namespace vok::devices {

namespace {

// The message as the log shows it: a long content is left out.
std::string shownMessage(const std::string& text) {
  const auto at = text.find("Content=");
  if (at == std::string::npos) return clip(text);
  return text.substr(0, at + 8) + "... (Image data suppressed) ...";
}

}  // namespace

namespace {

struct Reply {
  long long id = 0;
  long long refId = 0;
  std::string text;
};

// One reply, inside the caller's transaction: handled (the caller deletes it with the
// chunk), refused (the reason in server.refusal) or Failed.
Outcome handleReply(DeviceServer& server, db::Work& work, const Reply& r) {
  Outcome outcome = Outcome::Done;
  server.refusal.clear();
  if (r.text.size() > contentWidth(server.variant()) + 4096) {
    server.logTraffic("---Msg From PDA---",
                      r.text.substr(0, 200) + "... (refused: " + std::to_string(r.text.size()) + " bytes)");
    outcome = server.refuse("Reply " + std::to_string(r.id),
                            std::to_string(r.text.size()) + " bytes is more than a device message holds");
  } else if (!validUtf8(r.text)) {
    outcome = server.refuse("Reply " + std::to_string(r.id), "the text is not UTF-8");
  } else {
    if (server.isMsglane())
      server.logTraffic("---Msg From PDA---", shownMessage(r.text));
    else
      server.logTraffic("", r.text.substr(0, 1000));
    const DeviceValues values = parseDeviceMessage(r.text, server.variant());
    outcome =
        dispatchMessage(server, work, values,
                        r.refId > 0 && r.refId <= 0xFFFFFFFFll ? static_cast<std::uint32_t>(r.refId) : 0);
  }
  return outcome;
}

}  // namespace

namespace {

enum class ChunkResult { Done, Failed, Stop };

// The replies `ids` in one transaction, in order. When one fails the whole chunk is
// undone (nothing of it applied) and Failed is answered; the caller then takes the
// chunk's replies one transaction each, stopping at the one that fails again. A chunk
// the server undid as a deadlock's victim is run again first, whole (db::runWork), and
// nothing of the undone try is kept: its log lines are dropped with it.
ChunkResult handleChunk(DeviceServer& server, const std::vector<long long>& ids,
                        std::string* failedText = nullptr) {
  // The replies held, so that a second copy of the server passes them by.
  std::string sql = "SELECT ID, REF_ID, MSG FROM ws_message_in WHERE ID IN (";
  std::vector<db::Param> params;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    sql += i ? ",?" : "?";
    params.emplace_back(ids[i]);
  }
  sql += ") ORDER BY ID FOR UPDATE SKIP LOCKED";
  const std::string del = "DELETE FROM ws_message_in WHERE ID IN (";
  ChunkResult result = ChunkResult::Stop;  // until a try begins
  std::string failedReply;
  const db::Outcome done = db::runWork([&](db::Work& work) {
    server.dropHeldLog();
    result = ChunkResult::Stop;
    failedReply.clear();
    std::vector<Reply> replies;
    {
      db::Statement st;
      if (!work.read(st, sql, params)) return;
      while (st.fetch())
        replies.push_back({db::integerOf(st, "ID").value_or(0), db::integerOf(st, "REF_ID").value_or(0),
                           db::textOf(st, "MSG").value_or("")});
    }
    result = ChunkResult::Failed;
    server.holdLog();
    std::vector<db::Param> handled;
    for (const Reply& r : replies) {
      const Outcome outcome = handleReply(server, work, r);
      // A refused reply is kept, set aside with its reason where the office sees it.
      if (outcome == Outcome::Failed ||
          (outcome == Outcome::Refused &&
           !setReplyAside(server, r.id, r.text, refusedWords(server.refusal)))) {
        failedReply = r.text;
        (void)work.refuse("Error", "A reply's handler did not complete.");  // a failure kept first stays
        return;
      }
      if (outcome == Outcome::Refused) continue;
      handled.emplace_back(r.id);
    }
    // Each reply goes with what its handler wrote: the same transaction (which also holds
    // the rows of the replies set aside).
    std::string sent = del;
    for (std::size_t i = 0; i < handled.size(); ++i) sent += i ? ",?" : "?";
    if (!handled.empty() && !work.execute(keptStatement(sent + ")"), handled)) return;
    result = ChunkResult::Done;
  });
  server.flushLog();
  switch (result) {
    case ChunkResult::Stop:
      reportFailure(server, done);
      return ChunkResult::Stop;
    case ChunkResult::Failed:
      if (failedText) *failedText = failedReply;
      reportFailure(server, done);
      if (ids.size() == 1 && !failedReply.empty())
        server.warn("Reply " + std::to_string(ids.front()) +
                    " kept for the next cycle: its handler did not complete");
      return ChunkResult::Failed;
    case ChunkResult::Done:
      break;
  }
  if (!done) {
    server.sqlFailed("COMMIT of replies", done.error.describe());
    return ChunkResult::Stop;
  }
  return ChunkResult::Done;
}

}  // namespace

namespace {

// A reply that failed alone: tried again next cycle, or set aside (in a transaction of
// its own) once its tries are used up. True when the replies after it may go on.
bool afterFailure(DeviceServer& server, long long id, const std::string& text) {
  const int tries = ++server.replyFailures[id];
  if (tries < std::max(1, server.replyTries)) return false;
  db::Work work;
  if (!work.ok() || !setReplyAside(server, id, text, failedWords(tries))) return false;
  if (const db::Outcome o = work.finish(); !o) {
    server.sqlFailed("COMMIT of a reply set aside", o.error.describe());
    return false;
  }
  server.replyFailures.erase(id);
  return true;
}

// One reply in its own transaction; true when the ones after it may go on.
bool handleAlone(DeviceServer& server, long long id) {
  std::string text;
  switch (handleChunk(server, {id}, &text)) {
    case ChunkResult::Done:
      server.replyFailures.erase(id);
      return true;
    case ChunkResult::Failed:
      return afterFailure(server, id, text);
    case ChunkResult::Stop:
      return false;
  }
  return false;
}

}  // namespace

void reportFailure(DeviceServer& server, const db::Outcome& failure) {
  if (failure.error.failed())
    server.sqlFailed(jobs::statementText(failure.statement, failure.params), failure.error.describe());
}

std::string failedWords(int tries) { return "not applied after " + std::to_string(tries) + " tries"; }

std::string refusedWords(std::string_view why) { return "refused (" + std::string(why) + ")"; }

bool setReplyAside(DeviceServer& server, long long replyId, const std::string& text, std::string_view why) {
  // A text that is not UTF-8 is kept where it is and named only: the row holds UTF-8.
  const bool readable = validUtf8(text);
  const DeviceValues v = parseDeviceMessage(readable ? text : std::string(), server.variant());
  std::uint64_t driver = 0;
  if (!digitsValue(v.uid, 32767, driver)) driver = 0;
  std::string what = replyId ? "Reply " + std::to_string(replyId) : std::string("Fleet packet");
  if (!clip(v.msgType).empty())
    what += " (" + clip(v.msgType) + (clip(v.jobId).empty() ? "" : ", job " + clip(v.jobId)) + ")";
  what += " " + std::string(why);
  // A row never sent, of no job (so no job's statements touch it), naming the reply.
  jobs::primeDeviceRow(static_cast<std::int16_t>(driver), jobs::kDeviceReplySetAside);
  MDTXOUT.XREF_NO = static_cast<std::uint32_t>(replyId);
  MDTXOUT.MSG_SENT_FLAG = "Y";
  MDTXOUT.MSG_STATUS = "!";
  MDTXOUT.MSG_STATUS_DESCR = "Reply set aside";
  MDTXOUT.SENT_BY = "SYSTEM";
  MDTXOUT.MSG_DATA =
      std::string(utf8Cut(what + ": " + (readable ? shownMessage(text) : "(the text is not UTF-8)"), 499));
  if (!jobs::addDeviceRow()) {
    server.sqlFailed("The device queue row for " + what + " was not added", ACCESS_MDTXOUT.errorText());
    return false;
  }
  server.warn(what +
              ": set aside on the device queue (status \"Reply set aside\"); the replies after it go on." +
              (replyId ? " Delete that queue row to have it tried again." : ""));
  return true;
}

void readDeviceMessages(DeviceServer& server) {
  writeOwedPictures(server);  // owed by replies of an earlier cycle, or of a copy that stopped
  std::vector<long long> waiting;
  {
    db::Statement st;
    // Replies set aside for the office are passed by until their marker row is deleted.
    if (!st.run(
            "SELECT ID FROM ws_message_in WHERE NOT EXISTS (SELECT 1 FROM mdtxout WHERE mdtxout.MSG_TYPE = ? "
            "AND mdtxout.XREF_NO = ws_message_in.ID) ORDER BY ID LIMIT " +
                std::to_string(server.replyBatch),
            {std::string(jobs::kDeviceReplySetAside)})) {
      server.sqlFailed("SELECT * FROM ws_message_in", st.error().describe());
      return;
    }
    while (st.fetch()) waiting.push_back(db::integerOf(st, "ID").value_or(0));
  }
  // Counts of replies no longer waiting (applied by another copy, or removed) are dropped.
  std::erase_if(server.replyFailures, [&](const auto& entry) {
    return !std::binary_search(waiting.begin(), waiting.end(), entry.first);
  });
  const std::size_t chunkSize = std::max<std::size_t>(1, server.replyChunk);
  for (std::size_t from = 0; from < waiting.size(); from += chunkSize) {
    const std::vector<long long> chunk(
        waiting.begin() + static_cast<long>(from),
        waiting.begin() + static_cast<long>(std::min(waiting.size(), from + chunkSize)));
    if (chunk.size() == 1) {
      if (!handleAlone(server, chunk.front())) return;
      continue;
    }
    const ChunkResult r = handleChunk(server, chunk);
    if (r == ChunkResult::Stop) return;
    if (r == ChunkResult::Done) continue;
    // One of them failed: one transaction each, up to the one that fails; it and the
    // ones after it wait for the next cycle, so a job's replies keep their order.
    for (long long id : chunk)
      if (!handleAlone(server, id)) return;
  }
}

}  // namespace vok::devices
