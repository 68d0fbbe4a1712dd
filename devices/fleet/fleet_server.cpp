#include "devices/fleet/fleet_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "devices/fleet/fleet_packets.h"
#include "devices/fleet/fleet_settings.h"
#include "devices/fleet/fleet_tls.h"
#include "devices/server/device_server.h"
#include "devices/server/reply_handlers.h"
#include "devices/server/send_cycle.h"
#include "dictionary/reads/inv.h"
#include "dictionary/reads/mdtxout.h"
#include "dictionary/tables/mdtxout.h"
#include "jobs/despatch/devices/device_queue.h"
#include "jobs/rules/device_stamps.h"
#include "jobs/rules/job_events.h"
#include "jobs/rules/job_holders.h"
#include "jobs/rules/job_roads.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"

namespace vok::devices {

namespace {

// Who the fleet system's deliveries are written as in the job's audit.
constexpr std::string_view kFleetChanger = "FLEET";

constexpr const char* kKeepAlive = "19,,4";

// The fleet system's codes for the delivery reports on queue rows.
std::string reportWord(const std::string& code) {
  if (code == "05") return "INSERVER";
  if (code == "06") return "INPDA";
  if (code == "-1") return "UNREACHABLE";
  return {};
}

}  // namespace

struct FleetLink::Impl {
  DeviceServer& server;
  std::string settingsPath;
  FleetSettings settings;
  int fd = -1;
  FleetTls tls;                // with "UseSSL": everything on the link goes through it
  std::string lastTlsProblem;  // told once until it changes
  bool tlsRefused = false;     // the last opening failed in the TLS handshake
  PacketReader reader;
  std::deque<std::string> waiting;  // packets received and not yet applied, in order
  int frontFailures = 0;            // failed tries of the first of them
  std::chrono::steady_clock::time_point lastTraffic{};
  bool showReceived = true;

  explicit Impl(DeviceServer& s) : server(s) {}

  bool open() const { return fd >= 0; }

  void close() {
    tls.drop();
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  bool connectNow() {
    close();
    tlsRefused = false;
    const int port = settings.portNumber();
    if (clip(settings.server).empty() || port == 0) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(settings.server.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
      return false;
    const int waitMs = settings.asynchronousOpen ? settings.asynchronousTimeOut * 10 : 20000;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
      const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
      if (s < 0) continue;
      if (::connect(s, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
        ::close(s);
        continue;
      }
      pollfd p{s, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      if (::poll(&p, 1, waitMs) == 1 && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
        fd = s;
      else
        ::close(s);
    }
    ::freeaddrinfo(found);
    if (fd < 0) return false;
    // TLS asked for: nothing (the login least of all) goes over the link before the
    // fleet system has proved its certificate.
    if (settings.useSsl) {
      std::string why;
      if (!tls.start(fd, clip(settings.server), waitMs, why)) {
        if (why != lastTlsProblem)
          server.warn("The secure (SSL) connection to the fleet system " + clip(settings.server) +
                      " failed: " + why + ". Nothing was sent.");
        lastTlsProblem = why;
        tlsRefused = true;
        close();
        return false;
      }
      lastTlsProblem.clear();
    }
    lastTraffic = std::chrono::steady_clock::now();
    return true;
  }

  bool writeAll(const std::string& data) {
    std::string_view rest = data;
    while (tls.active() && !rest.empty()) {
      const FleetTls::Io io = tls.write(rest.data(), rest.size());
      if (io.bytes > 0) {
        rest.remove_prefix(static_cast<std::size_t>(io.bytes));
        continue;
      }
      pollfd p{fd, io.waitFor, 0};
      if (io.waitFor && ::poll(&p, 1, 5000) == 1) continue;
      close();
      return false;
    }
    while (!rest.empty()) {
      const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (n > 0) {
        rest.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 5000) == 1) continue;
      }
      close();
      return false;
    }
    lastTraffic = std::chrono::steady_clock::now();
    return true;
  }

  // SocketSend: the text with CR LF when asked; a closed link is opened again and the
  // text sent once more. `shown` is what the log and display show (the login masked).
  bool send(const std::string& text, bool logIt, const std::string& shown = {}) {
    const std::string data = clip(text) + (settings.autoAddCrLf ? "\r\n" : "");
    bool ok = open() && writeAll(data);
    if (!ok && connectNow()) {
      ok = writeAll(data);
      if (!ok) server.warn("2nd attempt of sending the data failed");
    }
    if (logIt) {
      const std::string& s = shown.empty() ? text : shown;
      server.display("==> \r\n" + s + "\r\n");
      server.logLine(std::string(utf8Cut(s, 2000)));
    }
    return ok;
  }

  void sendLogin() {
    send(settings.loginId + "," + settings.loginPassword, true, settings.loginId + ",********");
  }

  // Everything the fleet system sent since the last look, split into packets.
  void took(std::string_view got) {
    lastTraffic = std::chrono::steady_clock::now();
    if (showReceived) server.display("<==\r\n" + clip(got) + "\r\n");
    for (auto& p : reader.add(got)) waiting.push_back(std::move(p));
    if (reader.overflowed()) server.warn("Text from the fleet system without packet ends was dropped");
  }

  void closedByPeer() {
    server.display("[Connection closed by Remote Machine]\r\n--------------------\r\n");
    close();
  }

  void receive() {
    if (!open()) return;
    char buf[16384];
    while (tls.active()) {
      const FleetTls::Io io = tls.read(buf, sizeof buf);
      if (io.bytes > 0) {
        took(std::string_view(buf, static_cast<std::size_t>(io.bytes)));
        continue;
      }
      if (io.closed) closedByPeer();
      break;
    }
    for (; open() && !tls.active();) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        took(std::string_view(buf, static_cast<std::size_t>(n)));
        continue;
      }
      if (n == 0) {
        closedByPeer();
      } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        close();
      }
      break;
    }
    const auto idle =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastTraffic)
            .count();
    if (open() && settings.inActiveTimeOut > 0 && idle > settings.inActiveTimeOut * 10LL) close();
  }

  Outcome applyPacket(db::Work& work, const std::string& text) {
    server.logLine(std::string(utf8Cut(text, 2000)));
    const FleetPacket p = parsePacket(text);
    switch (p.kind) {
      case 'J':
        return fleetJobStatus(work, p);
      case 'T': {
        std::uint64_t rec = 0;
        const std::string word = reportWord(p.code);
        if (word.empty()) return Outcome::Done;
        if (!digitsValue(clip(p.field(6)), 0xFFFFFFFFull, rec) || rec == 0)
          return server.refuse("Fleet report", "the row id is not a number");
        return deliveryReport(server, work, static_cast<std::uint32_t>(rec), word);
      }
      case 'M': {
        const std::string message = p.field(2).substr(1);
        return dispatchMessage(server, work, parseDeviceMessage(message, Variant::Tarn), 0);
      }
      case 'S':
        if (p.field1.empty()) return server.refuse("Fleet log-on or log-off", "the packet names no device");
        if (p.code == "01") return deviceLogOn(server, work, 0, p.field1);
        if (p.code == "02") return deviceLogOff(server, work, 0, p.field1);
        return Outcome::Done;
      default:
        return Outcome::Done;  // logged only
    }
  }

  // The fleet system's job status (kind J): its job number (field 6), stop position
  // (field 7) and, for a delivery, who signed (field 8). The fleet system is the sender
  // (the link is the server's own, logged in), so field 1 names no one and is not read.
  Outcome fleetJobStatus(db::Work& work, const FleetPacket& p) {
    auto refuse = [&](std::string_view why) { return server.refuse("Fleet job status", why); };
    std::uint64_t job = 0;
    if (!digitsValue(clip(p.field(6)), 0xFFFFFFFFull, job) || job == 0)
      return refuse("the job id is not a job number");
    std::uint64_t position = 0;
    const std::string posText = clip(p.field(7));
    if (!posText.empty() && !digitsValue(posText, 255, position))
      return refuse("the stop position is not a number");
    const long long n = static_cast<long long>(job);
    const auto jobNo = static_cast<std::uint32_t>(job);
    const Date today = Date::today();
    const Time now = Time::fromSql(hms(Time::now()));
    // The packet names no driver: it speaks for the drivers who hold the job, and acts on
    // their rows only (a withdrawal of a driver taken off still goes to his device).
    std::vector<std::int16_t> holders;
    auto readHolders = [&] {
      dict::INV_Record held;
      if (!work.step(!jobrules::lockJob(jobNo, held).failed)) return false;
      const auto drivers = jobrules::holdersOf(jobrules::Road::FleetPacket, jobNo);
      if (!work.step(drivers.has_value())) return false;
      holders = *drivers;
      return true;
    };
    using Queue = dict::MDTXOUT_Record;
    auto holdersRows = [&] { return table::eq(&Queue::JOB_NO, n) && table::in(&Queue::DRIVER, holders); };
    auto status = [&](const char* s, const char* text) {
      if (!readHolders() || holders.empty()) return;
      (void)work.step(table::updateWhere<Queue>(
          {table::set(&Queue::MSG_STATUS, s), table::set(&Queue::MSG_STATUS_DESCR, text)},
          // Their rows sent: one not sent yet keeps its status, so a report on it once it
          // goes still counts.
          holdersRows() && table::eq(&Queue::MSG_SENT_FLAG, "Y")));
    };
    const std::string& code = p.code;
    const bool negative = !code.empty() && code[0] == '-';
    if (!negative && code != "00" && code != "01" && code != "02" && code != "04") return Outcome::Done;
    // The job, locked, and whether the fleet may report `action` on it at its stage. Set
    // when the packet is refused or its work failed.
    dict::INV_Record stored;
    auto refused = [&](jobrules::Action action) -> std::optional<Outcome> {
      const table::RowRead read = jobrules::lockJob(jobNo, stored);
      if (!work.step(!read.failed)) return Outcome::Failed;
      const jobrules::Verdict verdict =
          read.found ? jobrules::checkDevice(jobrules::Road::FleetPacket, action, stored, std::nullopt)
                     : jobrules::check(jobrules::Road::FleetPacket, action, jobrules::Stage::Cancelled);
      if (verdict) return std::nullopt;
      return refuse(verdict.message);
    };
    if (negative) {
      status("X", "NOT Accepted");
    } else if (code == "00") {
      status("A", "Waiting for Accept");
    } else if (code == "01") {
      if (const auto no = refused(jobrules::Action::Accept)) return *no;
      status("A", "Waiting for Pickup");
      // The acceptance carries its date too, so the job's acceptance is complete.
      (void)jobrules::stampAccepted(work, jobNo, today, now);
    } else if (code == "02") {
      if (const auto no = refused(jobrules::Action::PickUp)) return *no;
      status("A", "Waiting for Delivery");
      (void)jobrules::stampFirstPickUp(work, jobNo, today, now);
    } else if (code == "04") {
      if (const auto no = refused(jobrules::Action::Deliver)) return *no;
      jobrules::StopDelivery stop;
      stop.day = today;
      stop.at = now;
      stop.pod = std::string(utf8Cut(clip(p.field(8)), 20));
      // The stop number of a leg is its POSITION, as the job message sent it.
      if (position > 2) {
        stop.position = static_cast<int>(position);
        stop.atSite = true;
      }
      bool taken = false;
      if (!jobrules::stampFleetDelivery(work, stored, stop, taken)) return Outcome::Failed;
      if (!taken) {
        server.logLine("Fleet delivery of job " + std::to_string(jobNo) +
                       " not taken: the job is delivered already; nothing changed");
        return Outcome::Done;
      }
      if (position <= 2) {
        dict::INV_Record delivered;
        const table::RowRead reread = dict::readRow(delivered, jobNo);
        if (!work.step(!reread.failed) ||
            !work.step(!reread.found || jobrules::auditDelivery(stored, delivered, kFleetChanger)))
          return Outcome::Failed;
      }
      if (readHolders() && !holders.empty()) (void)work.step(table::deleteWhere(holdersRows()));
    }
    return work.ok() ? Outcome::Done : Outcome::Failed;
  }

  // The packets received, each applied in its own transaction, in order; a packet whose
  // work failed waits (with the ones after it) for the next cycle, up to the server's
  // tries; then it is set aside for the office and the ones after it go on. A packet's
  // work the server undoes as a deadlock's victim runs again first, whole (db::runWork):
  // its log lines are held for the try and dropped with an undone one.
  void applyWaiting() {
    while (!waiting.empty()) {
      Outcome o = Outcome::Failed;
      bool began = false;
      const db::Outcome done = db::runWork([&](db::Work& work) {
        began = true;
        server.dropHeldLog();
        server.holdLog();
        server.refusal.clear();
        o = applyPacket(work, waiting.front());
        // A refused packet is set aside with its reason, as a refused device reply is.
        if (o == Outcome::Refused && !setReplyAside(server, 0, waiting.front(), refusedWords(server.refusal)))
          o = Outcome::Failed;
        if (o == Outcome::Failed) (void)work.refuse("Error", "The packet's work did not complete.");
      });
      server.flushLog();
      if (!began) return;
      if (o == Outcome::Failed) {
        reportFailure(server, done);
        if (++frontFailures < std::max(1, server.replyTries)) return;
        db::Work aside;
        if (!aside.ok() || !setReplyAside(server, 0, waiting.front(), failedWords(frontFailures)) ||
            !aside.finish())
          return;
        frontFailures = 0;
        waiting.pop_front();
        continue;
      }
      frontFailures = 0;
      if (!done) {
        server.sqlFailed("COMMIT of a fleet packet", done.error.describe());
        return;
      }
      waiting.pop_front();
    }
  }

  // One unconfirmed row sent again inside `work`; false when nothing of it is kept (the
  // work is then undone). A job message of a driver who no longer holds the job, or one a
  // newer row of his outdates, is not his to get again, nor is a withdrawal his newer job
  // message outdates: its row is closed instead.
  bool retryRow(db::Work& work, const QueueRow& row, const DriverInfo& driver) {
    const std::string& t = row.type;
    if (t != "JOB" && t != "UNALLOCATE" && t != "CLEARMDT" && t != "SYSTEM" && t != "LOGON") return false;
    if (t == "JOB" || t == "UNALLOCATE") {
      switch (t == "JOB" ? closeJobRowNotHeld(server, work, row.recId, row.jobNo, row.driver)
                         : closeWithdrawalOutdated(server, work, row.recId, row.jobNo, row.driver)) {
        case RetriedJobRow::Failed:
          reportWorkFailure(server, work);
          return false;
        case RetriedJobRow::Closed:
          return true;
        case RetriedJobRow::Stands:
          break;
      }
    }
    const auto it = server.sendList.find(row.mdtId);
    if (it != server.sendList.end() && it->second.day == Date::today() &&
        it->second.time.value() <= Time::now().value() &&
        (Time::now().value() - it->second.time.value()) / 100 < server.delayBetweenJobs)
      return false;
    bool failed = false;
    // A GPP device may miss one cancel: it gets the same text again a second later.
    std::function<void(const std::string&)> again;
    if (row.type == jobs::kDeviceUnallocate && driver.mdtType == "GPP")
      again = [this, row](const std::string& sent) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        (void)server.deliver(row.recId, row.driver, sent);
      };
    return sendClaimedRow(server, work, row, driver, failed, std::move(again));
  }

  // RetryUnconfirmedMessages: unconfirmed rows sent before the delay are sent again, a
  // limited number of times; a job whose message was never confirmed is given back while
  // its driver still holds it.
  void retryUnconfirmed() {
    using namespace std::chrono;
    const auto cutoff = system_clock::now() - seconds(server.delayBetweenRetries);
    const std::time_t t = system_clock::to_time_t(cutoff);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::vector<long long> rows;
    {
      db::Statement st;
      if (!st.run("SELECT REC_ID FROM mdtxout WHERE MSG_STATUS = 'X' AND MSG_SENT_DATE IS NOT NULL AND "
                  "TIMESTAMP(MSG_SENT_DATE, COALESCE(MSG_SENT_TIME, '00:00:00')) < ? ORDER BY MSG_SENT_DATE, "
                  "MSG_SENT_TIME, REC_ID",
                  {std::string(stamp)}))
        return;
      while (st.fetch()) rows.push_back(db::integerOf(st, "REC_ID").value_or(0));
    }
    for (long long recId : rows) {
      db::Work work;
      if (!work.ok()) return;
      if (ACCESS_MDTXOUT.sendSql(
              "SELECT * FROM mdtxout WHERE REC_ID = ? AND MSG_STATUS = 'X' FOR UPDATE SKIP LOCKED",
              {recId}) != 0 ||
          ACCESS_MDTXOUT.nextRow() != 0)
        continue;
      const QueueRow row = queueRowFromBuffer();
      const DriverInfo driver = readDriverInfo(row.driver);
      if (row.retryCount < server.retryLimit) {
        if (!retryRow(work, row, driver)) continue;
      } else if (row.type == "JOB") {
        if (giveJobBackUnreachable(server, work, row.recId, row.jobNo, row.driver) == GiveBack::Failed) {
          reportWorkFailure(server, work);
          continue;
        }
      } else {
        continue;
      }
      if (const db::Outcome committed = work.finish(); !committed.done)
        server.sqlFailed("COMMIT of a retried row", committed.error.describe());
    }
  }

  void reconnect() {
    if (!settings.complete()) return;
    server.logLine(hms(Time::now()) + " connection down, attempting to reconnect");
    if (connectNow()) sendLogin();
  }
};

FleetLink::FleetLink(DeviceServer& server, std::string settingsPath) : impl_(std::make_unique<Impl>(server)) {
  impl_->settingsPath = std::move(settingsPath);
  impl_->settings = readFleetSettings(impl_->settingsPath);
  if (impl_->settings.passwordRefused)
    server.warn("The fleet system's login password in " + impl_->settingsPath +
                " was not used: the file can be read by other users. Make it readable by its owner only.");
  Impl* impl = impl_.get();
  server.deliver = [impl](std::uint32_t, std::int16_t, const std::string& text) {
    return impl->send(text, true);
  };
  server.deliversOutside = true;
}

FleetLink::~FleetLink() {
  (void)writeFleetSettings(impl_->settingsPath, impl_->settings);
  impl_->close();
}

bool FleetLink::connected() const { return impl_->open(); }

const FleetSettings& FleetLink::settings() const { return impl_->settings; }

void FleetLink::setSettings(FleetSettings settings) { impl_->settings = std::move(settings); }

std::string FleetLink::localAddress() const {
  if (!impl_->open()) return {};
  sockaddr_storage local{};
  socklen_t len = sizeof local;
  if (::getsockname(impl_->fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) return {};
  char text[INET6_ADDRSTRLEN] = {};
  if (local.ss_family == AF_INET)
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&local)->sin_addr, text, sizeof text);
  else
    ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&local)->sin6_addr, text, sizeof text);
  return text;
}

bool FleetLink::connectByHand() {
  if (!impl_->connectNow()) {
    if (impl_->tlsRefused)
      impl_->server.warn("The secure (SSL) connection to the fleet system failed: " + impl_->lastTlsProblem);
    else
      impl_->server.warn(
          "The connection could not be established, the machine you are trying to connect to is "
          "not listening on that port");
    return false;
  }
  impl_->sendLogin();
  return impl_->open();
}

void FleetLink::disconnect() {
  if (!impl_->open()) return;
  impl_->tls.close();
  ::shutdown(impl_->fd, SHUT_WR);
  impl_->close();
}

void FleetLink::abort() {
  if (!impl_->open()) return;
  linger hard{1, 0};  // reset at once: nothing waiting to be sent goes out
  ::setsockopt(impl_->fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  impl_->close();
}

bool FleetLink::sendTyped(const std::string& text) { return impl_->send(text, true); }

void FleetLink::setShowReceived(bool show) { impl_->showReceived = show; }

bool FleetLink::waitForData(int milliseconds) const {
  if (!impl_->open()) return false;
  if (impl_->tls.pending()) return true;
  pollfd p{impl_->fd, POLLIN, 0};
  return ::poll(&p, 1, milliseconds) == 1;
}

void FleetLink::cycle(service::CycleSteps& steps) {
  Impl& l = *impl_;
  steps.run("receive", [&] { l.receive(); });
  if (!l.open()) {
    steps.run("reconnect", [&] { l.reconnect(); });
    steps.run("replies", [&] { l.applyWaiting(); });
    return;
  }
  steps.run("heartbeat", [&] { l.server.writeHeartbeat(); });
  steps.run("replies", [&] { l.applyWaiting(); });
  steps.run("send", [&] { l.server.sendPending(); });
  if (l.server.retryLimit > 0) steps.run("retry", [&] { l.retryUnconfirmed(); });
  steps.run("purge", [&] { l.server.purgeIfDue(); });
  steps.run("keep-alive", [&] {
    if (l.open()) (void)l.send(kKeepAlive, false);
  });
}

}  // namespace vok::devices
