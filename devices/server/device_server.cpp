/*
 * Holds what the three device servers share at run time: their fixed settings, folders, on-screen
 * text, log, heartbeat and periodic jobs. The constructor picks the variant's traits and sets
 * writeMessageOut as the way to deliver; open then resolves the folders and prepares the log. Text
 * for people passes through display, which keeps a bounded list with the newest first, and through
 * appendLog, which writes at once or collects while the log is held. Msglane differs from the
 * others in how it logs traffic and SQL errors.
 */
#include "devices/server/device_server.h"

#include <cstdio>
#include <map>
#include <memory>

#include "devices/server/send_cycle.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/service/service_cycle.h"
#include "services/settings/folders.h"
#include "services/settings/settings_access.h"
#include "services/settings/timezone_schedule.h"

namespace vok::devices {

namespace {

constexpr std::size_t kDisplayLimit = 131071;
constexpr std::size_t kGatewayWidth = 5999;  // characters WS_MESSAGE_OUT.MSG holds

// The values are given by position, so they must follow the member order of VariantTraits. A new
// member has to be added to all three tables at the same place.
const VariantTraits kMsglane{Variant::Msglane,
                             {"VarnoMessageExchange", "VarnoMessageExchange", "VarnoMessageExchange"},
                             "Message Exchange Server",
                             "MDT Server Interface started at ",
                             "Message Exchange Log Folder",
                             "msglane_",
                             service::LogDate::Compact,
                             ".log",
                             "Job Signature Folder",
                             true};
const VariantTraits kQuillo{Variant::Quillo,
                            {"QuilloCon", "KALT QuilloCon", "KALT QuilloCon"},
                            "MDT Server",
                            "MDT Server Interface started at ",
                            "QuilloCon Log Folder",
                            "QuilloLog_",
                            service::LogDate::Dashed,
                            ".txt",
                            "Signature Folder",
                            false};
const VariantTraits kTarn{Variant::Tarn,
                          {"VOK_Tarncom", "VOK Tarncom Interface", "VOK Tarncom Interface"},
                          "Socket Client",
                          "tarnhold Interface started at ",
                          "tarnhold Log Folder",
                          "TarnnholdLog_",
                          service::LogDate::Dashed,
                          ".txt",
                          "Job Signature Folder",
                          true};

// A folder that fails the check only causes a warning; its name is returned either way and the
// server goes on with it.
std::string folderSetting(DeviceServer& server, const std::string& setting, std::string_view what) {
  std::string folder = clip(GET_FOLDER_NAME(setting));
  if (!CHECK_DIRECTORY_EXISTENCE(folder))
    server.warn(std::string("Could not create folder for ") + std::string(what) + " \"" + folder +
                "\". Please stop this program, create manually and restart.");
  return folder;
}

}  // namespace

// The tables are constants of the program, so the reference stays valid for as long as it runs.
const VariantTraits& traitsOf(Variant v) {
  switch (v) {
    case Variant::Msglane:
      return kMsglane;
    case Variant::Quillo:
      return kQuillo;
    case Variant::Tarn:
      return kTarn;
  }
  return kMsglane;
}

// log_ is built from traits_, and members are initialised in the order of their declaration, so
// traits_ must stay declared before log_.
DeviceServer::DeviceServer(Variant v)
    : traits_(traitsOf(v)), log_({}, traits_.logPrefix, traits_.logDate, traits_.logSuffix) {
  // The function keeps a pointer to this server, so it is good only while the object lives at the
  // same address; a copy would still deliver through the original.
  deliver = [this](std::uint32_t recId, std::int16_t driver, const std::string& text) {
    return writeMessageOut(*this, recId, driver, text);
  };
}

void DeviceServer::open() {
  // The log folder comes first so that warnings about the folders below can reach the log.
  log_.setFolder(folderSetting(*this, traits_.logFolderSetting, "Log files"));
  logFileName_ = log_.prepare();
  signatureFolder_ = folderSetting(*this, traits_.signatureFolderSetting, "Signature files");
  if (traits_.pictures)
    imagesFolder_ =
        folderSetting(*this, "Job Images Folder", isMsglane() ? "Images files" : "Job Images files");
  // Read so that a missing option is added for the office to see; completed jobs are
  // recorded whatever it says.
  (void)GET_CONFIG_VALUE("Update CompletedJobs Table");
}

void DeviceServer::setFolders(std::string signatures, std::string images) {
  signatureFolder_ = std::move(signatures);
  imagesFolder_ = std::move(images);
}

void DeviceServer::display(std::string_view block) {
  // The newest block goes to the front, cut to the limit so that one block alone can never exceed
  // it. displaySize_ must follow every insertion and removal, as the trimming below relies on it.
  display_.emplace_front(block.substr(0, kDisplayLimit));
  displaySize_ += display_.front().size();
  // The oldest entries fall off the end.
  while (displaySize_ > kDisplayLimit && display_.size() > 1) {
    // The size is taken off before the entry is removed, since it can no longer be read
    // afterwards.
    displaySize_ -= display_.back().size();
    display_.pop_back();
  }
}

std::string DeviceServer::displayText() const {
  std::string out;
  out.reserve(displaySize_);
  for (const auto& block : display_) out += block;
  if (out.size() > kDisplayLimit) out.resize(kDisplayLimit);
  return out;
}

void DeviceServer::appendLog(std::string_view bytes) {
  // Between holdLog and flushLog the bytes gather in memory and go out as one piece, in the order
  // they came.
  if (holding_)
    held_.append(bytes);
  else
    (void)log_.appendRaw(bytes);
}

void DeviceServer::holdLog() { holding_ = true; }

void DeviceServer::flushLog() {
  // One flush ends the holding however often holdLog was called before it.
  holding_ = false;
  if (!held_.empty()) (void)log_.appendRaw(held_);
  held_.clear();
}

void DeviceServer::logTraffic(std::string_view heading, std::string_view message) {
  // Msglane shows the block on screen without a time and logs it with one. The other variants
  // ignore the heading, show nothing and log the message as a single line.
  if (isMsglane()) {
    std::string block = std::string(heading) + "\r\n" + std::string(message) + "\r\n";
    display(block);
    appendLog(hms(Time::now()) + " " + block);
  } else {
    logLine(message);
  }
}

void DeviceServer::logLine(std::string_view text) {
  if (isMsglane()) {
    appendLog(std::string(text) + "\r\n");
    return;
  }
  // QuilloCon and tarnCon: one line, cut to its width, without trailing blanks.
  text = utf8Cut(text, isTarn() ? 2000 : 1000);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  appendLog(std::string(text) + "\r\n");
}

void DeviceServer::sqlFailed(std::string_view statement, std::string_view why) {
  std::string text = clip(statement);
  if (!why.empty()) text += "\r\n" + std::string(why);
  // Msglane writes SQL errors straight to a log with its own suffix, past appendLog, so they are
  // not delayed while the log is held. The others put them among their normal log lines.
  if (isMsglane()) {
    display("*** SQL STATEMENT ERROR ***\r\n" + text + "\r\n");
    (void)log_.appendRaw(hms(Time::now()) + " *** SQL STATEMENT ERROR ***\r\n" + text + "\r\n", ".sqlerr");
  } else {
    logLine("SQL error in statement: " + text);
  }
}

void DeviceServer::warn(std::string_view text) {
  display(std::string(text) + "\r\n");
  logLine(text);
}

// Records the reason in `refusal` and returns the outcome, so a caller can refuse and leave in one
// statement.
Outcome DeviceServer::refuse(std::string_view what, std::string_view why) {
  warn(std::string(what) + " refused: " + std::string(why));
  refusal = why;
  return Outcome::Refused;
}

void DeviceServer::writeHeartbeat() {
  // The member is updated before the configuration value is written, so it shows the latest cycle
  // even when that write fails.
  heartbeat = service::heartbeatText(Date::today(), Time::now());
  if (!services::writeConfigValue("MDTServer.LastCycle", heartbeat))
    sqlFailed("UPDATE config SET MDTServer.LastCycle");
}

void DeviceServer::sendPending() { sendPendingMessages(*this); }

void DeviceServer::purgeIfDue() {
  // Counted before the test, so from a count of 0 the first purge comes in the 100th cycle and not
  // at the start.
  ++cycleCount;
  if (cycleCount % 100 == 0) purgeSentMessages(*this);
}

void DeviceServer::checkTimeZonesIfDue() {
  // A counter of 0 checks at once. With timerSeconds at 5, that call leaves the counter at 10, the
  // next three bring it to 25, and the fourth checks again.
  if (timeZoneCounter == 0 || timeZoneCounter >= 25) {
    timeZoneCounter = timerSeconds;
    CHECKTIMEZONESCHEDULE();
  }
  timeZoneCounter += timerSeconds;
}

db::Statement& keptStatement(std::string_view sql) {
  // Each thread has its own map, so no statement is shared between threads. Entries are never
  // removed, which keeps the returned reference valid while the thread lives. The same text gives
  // the same statement again, so a caller must be done with it before asking anew.
  thread_local std::map<std::string, std::unique_ptr<db::Statement>, std::less<>> kept;
  auto it = kept.find(sql);
  if (it == kept.end()) {
    it = kept.emplace(std::string(sql), std::make_unique<db::Statement>()).first;
    (void)it->second->prepare(sql);  // a failed preparation shows at its execution
  }
  return *it->second;
}

bool writeMessageOut(DeviceServer& server, std::uint32_t recId, std::int16_t driver,
                     const std::string& text) {
  // Logged before the checks, so the log also shows messages that are then not sent.
  if (server.isMsglane())
    server.logTraffic("---Msg To PDA---", text);
  else
    server.logTraffic("", text);
  // Counted in characters, not bytes: 5999 still pass and 6000 are turned down, which leaves the
  // table untouched.
  if (utf8Length(text) > kGatewayWidth) {
    server.warn("Message for queue row " + std::to_string(recId) + " is " + std::to_string(utf8Length(text)) +
                " characters long; the gateway takes " + std::to_string(kGatewayWidth) + ": not sent");
    return false;
  }
  db::Statement& st = keptStatement("INSERT INTO ws_message_out (REF_ID, DRIVER, MSG) VALUES (?, ?, ?)");
  // A negative driver number is stored as 0. The result is true only when the insert has run.
  if (!st.execute({static_cast<long long>(recId), static_cast<long long>(driver < 0 ? 0 : driver), text})) {
    server.sqlFailed(
        "INSERT INTO ws_message_out (REF_ID, DRIVER, MSG) for queue row " + std::to_string(recId),
        st.error().describe());
    return false;
  }
  return true;
}

}  // namespace vok::devices
