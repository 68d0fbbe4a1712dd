#pragma once
// One device message server (msglane, QuilloCon or tarnCon): its settings, its folders,
// its daily log and display text, and the work of its processing cycle. The three
// programs are one design; the variant says where they differ.
//
// Everything a server writes for one queue row or one reply happens in one
// transaction: a row is marked sent only together with the gateway row that carries it,
// and a reply is deleted only together with what its handler wrote. A row another copy
// of the server holds is skipped (FOR UPDATE SKIP LOCKED), so two copies never send one
// row twice.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "devices/messages/device_message.h"
#include "platform/base/date_time.h"
#include "platform/db/statement.h"
#include "platform/service/daily_log.h"
#include "platform/service/service_identity.h"

namespace vok::devices {

struct VariantTraits {
  Variant variant;
  service::ServiceIdentity identity;
  std::string title;          // the status's title
  std::string captionPrefix;  // "... started at " + time
  std::string logFolderSetting;
  std::string logPrefix;
  service::LogDate logDate;
  std::string logSuffix;
  std::string signatureFolderSetting;
  bool pictures;  // stores pictures as well as signatures
};

const VariantTraits& traitsOf(Variant v);

// How a reply came out: applied, refused (bad values from the device, or a job that does
// not take it: logged with its reason and set aside for the office, nothing else changed)
// or failed (the database refused: logged, the reply stays for the next cycle).
enum class Outcome { Done, Refused, Failed };

// Where the messages of a row go: the gateway table, or the fleet system's socket.
using Deliver = std::function<bool(std::uint32_t recId, std::int16_t driver, const std::string& text)>;

class DeviceServer {
 public:
  explicit DeviceServer(Variant v);

  Variant variant() const { return traits_.variant; }
  const VariantTraits& traits() const { return traits_; }
  bool isMsglane() const { return variant() == Variant::Msglane; }
  bool isTarn() const { return variant() == Variant::Tarn; }
  Form form() const { return formOf(variant()); }

  // The start of a run: log, signature and images folders from their settings (made
  // when missing), and the completed-jobs option read (and added when missing).
  void open();

  // The processing cycle's steps (the program runs them through the service timer).
  void writeHeartbeat();
  void readReplies();  // table variants
  void sendPending();
  void purgeIfDue();  // every 100th cycle
  void checkTimeZonesIfDue();

  // Log and display.
  service::DailyLog& log() { return log_; }
  const std::string& logFileName() const { return logFileName_; }
  void display(std::string_view block);
  // The display text, newest entry first, at most 131,071 characters.
  std::string displayText() const;
  // The display's clear button.
  void clearDisplay() {
    display_.clear();
    displaySize_ = 0;
  }
  // A message to or from a device (msglane: timed block with its heading; the others one line).
  void logTraffic(std::string_view heading, std::string_view message);
  // One line of its own (completed jobs, link events).
  void logLine(std::string_view text);
  // A statement the database refused: msglane writes the day's ".sqlerr" file and the
  // display; the others log "SQL error in statement: ". Never a window: a service does
  // not wait for anyone.
  void sqlFailed(std::string_view statement, std::string_view why = {});
  // Where a window would have warned: the log and the display.
  void warn(std::string_view text);
  // A reply (or fleet packet) refused: "<what> refused: <why>" logged and shown, and `why`
  // kept for the reader, which sets the reply aside with it. Answers Outcome::Refused.
  Outcome refuse(std::string_view what, std::string_view why);
  // The reason of the latest refusal; the reader clears it before each reply.
  std::string refusal;
  // While held, log entries gather in memory and go to the file in one write at flush
  // (a pass over a chunk of rows writes the day's log once).
  void holdLog();
  void flushLog();
  // Forgets what is held (the entries of a try the server undid, which is run again).
  void dropHeldLog() {
    holding_ = false;
    held_.clear();
  }

  const std::string& signatureFolder() const { return signatureFolder_; }
  const std::string& imagesFolder() const { return imagesFolder_; }
  void setFolders(std::string signatures, std::string images);

  // Settings of the run.
  int timerSeconds = 5;
  int retryLimit = 3;            // unreachable reports (and tarnCon's retries) before a job is given up
  int delayBetweenJobs = 20;     // tarnCon: seconds between two messages to one device
  int delayBetweenRetries = 60;  // tarnCon
  std::size_t sendBatch = 500;   // rows read per send pass
  std::size_t sendChunk = 50;    // rows claimed and written per transaction (table variants)
  std::size_t replyBatch = 500;  // replies read per cycle
  std::size_t replyChunk = 50;   // replies handled per transaction (each in its own savepoint)
  // Cycles a failing reply is tried (a lock wait passes) before it is set aside for the
  // office, so that the replies after it go on.
  int replyTries = 5;
  std::map<long long, int> replyFailures;  // reply id -> failed tries so far

  // Where a row's message goes (set by the program; table variants write WS_MESSAGE_OUT).
  Deliver deliver;
  // True when `deliver` sends outside the database (the fleet link): a message is then
  // sent once the work that marked its row committed.
  bool deliversOutside = false;

  std::uint64_t cycleCount = 0;
  int timeZoneCounter = 0;
  std::string heartbeat;

  // tarnCon's device send list: when each device last got a message.
  struct LastSend {
    std::int16_t driver = 0;
    Date day;
    Time time;
  };
  std::map<std::string, LastSend> sendList;

 private:
  VariantTraits traits_;
  service::DailyLog log_;
  std::string logFileName_;
  void appendLog(std::string_view bytes);
  bool holding_ = false;
  std::string held_;
  std::deque<std::string> display_;  // newest first
  std::size_t displaySize_ = 0;
  std::string signatureFolder_;
  std::string imagesFolder_;
};

// The gateway's row for a message (WriteMessageOut): false when the database refused.
bool writeMessageOut(DeviceServer& server, std::uint32_t recId, std::int16_t driver, const std::string& text);

// A statement of the server's kept prepared on this thread for its text, so a pass over
// many rows prepares each text once.
db::Statement& keptStatement(std::string_view sql);

}  // namespace vok::devices
