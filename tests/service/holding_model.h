#pragma once
// The checker of the device roads' holding model (docs/architecture.md, "Who holds a job").
//
// It keeps its own account of who holds each job, from the desk's moves that succeeded:
// an allocation, the run and a line of the driver line form hold; a hand-over's new driver
// holds and the driver handed over from no longer does; a "Message Only" driver does not
// until the desk gives him the job again (the allocation, the run or a hand-over to him);
// a driver whose line is gone holds nothing. Each device is the ordered list of the
// messages it really received (every row the server handed to the gateway or the fleet
// system, less those reported unreachable and not confirmed since, unless the device has
// answered about the job). After every step it reads the jobs, their driver lines and the
// out-queue (with each row's status) and tells every invariant broken, at every stage of
// the job (waiting for its pick-up, picked up, delivered, in accounts):
// - a job in operations with a despatch stamp has a holder, and a job nobody holds has
//   none; the despatch of a job stays while a driver holds it;
// - a device is to have the job exactly when its driver holds it and his newest device
//   row of it ("JOB" or "UNALLOCATE", by REC_ID) is a job row: what it has, or its rows
//   still to go (unsent, or sent and waiting for their report) will give it, agrees (a
//   delivered job, or one in accounts, may stay off a holder's device that never got it);
// - an outdated row (one with a newer device row of the same driver and job) is never
//   sent, so a withdrawal is sent once (again only while it is his newest row);
// - a recorded pick-up or delivery is cleared only by the hand-over that clears it (never
//   by a take-off or a line form), a paid line is never deleted, and no device's reply
//   records progress on a job nobody holds; a take-off of the last holder of a job waiting
//   for its pick-up leaves no line but the paid ones;
// - the lines' revenue is the split of the job's charge over its lines (fixed percentages
//   of the whole charge first, the rest shared equally, the shares rounded to cents
//   together) after every move that splits;
// - once the queue is drained, each device's last message about a job agrees with the
//   above.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"

namespace vok::test {

// What each device really received, in order: per delivery the queue row, the job, what
// it is ('J' the job, 'C' its withdrawal, 'M' a message about it, 0 anything else) and
// whether the gateway reported it unreachable since (and no confirmation came after).
class Devices {
 public:
  struct Got {
    long long rec = 0;
    long long job = 0;
    char what = 0;
    bool lost = false;
    bool acked = false;  // the device side acknowledged this sending (in the server, on the device)
    bool sure = false;   // the device answered about the job after it: it has it
  };
  // A row handed to the device. `newest` and `newestJob` are the newest device row and job
  // row of the driver for the job that stand: the row is outdated by them and is never
  // sent. (A withdrawal
  // may go to a device that never got the job: the desk does not know what it got.)
  // `acked`: the road counts a row acknowledged once sent (msglane).
  void delivered(int driver, long long rec, long long job, char what, long long newest, long long newestJob,
                 bool acked) {
    std::vector<Got>& list = got_[driver];
    const std::string whose = " to driver " + std::to_string(driver);
    // A job row is outdated by any newer device row of his; a withdrawal by a newer job row.
    if (what == 'C') newest = newestJob;
    if ((what == 'J' || what == 'C') && newest > rec)
      problems.push_back("job " + std::to_string(job) + ": the outdated " +
                         (what == 'C' ? "withdrawal " : "job row ") + std::to_string(rec) + " was sent" +
                         whose + " after his newer row " + std::to_string(newest) + describe(driver, job));
    list.push_back({rec, job, what, false, acked, false});
  }
  // The gateway's report on a row: unreachable (the device did not get its latest
  // sending, unless the device side acknowledged it before: that report is left alone), or
  // in the server or on the device (it did, also when an unreachable report came first). A
  // report on a row never handed to this device changes nothing.
  void reported(int driver, long long rec, bool reached) {
    std::vector<Got>& list = got_[driver];
    for (auto g = list.rbegin(); g != list.rend(); ++g)
      if (g->rec == rec) {
        if (reached) {
          g->lost = false;
          g->acked = true;
        } else if (!g->acked && !g->sure) {
          g->lost = true;
        }
        return;
      }
  }
  // The device answered about the job (accepted, picked up, delivered): what it got of it
  // it has.
  void answered(int driver, long long job) {
    for (Got& g : got_[driver])
      if (g.job == job) {
        g.lost = false;
        g.sure = true;
      }
  }
  // The device's last message about the job that reached it: 'J', 'C' or 0 (none).
  char last(int driver, long long job) const {
    const auto it = got_.find(driver);
    if (it == got_.end()) return 0;
    for (auto g = it->second.rbegin(); g != it->second.rend(); ++g)
      if (g->job == job && !g->lost && (g->what == 'J' || g->what == 'C')) return g->what;
    return 0;
  }
  // Whether the job ever reached the device (its replies about the job are then its own).
  bool everHad(int driver, long long job) const {
    const auto it = got_.find(driver);
    if (it == got_.end()) return false;
    for (const Got& g : it->second)
      if (g.job == job && g.what == 'J' && !g.lost) return true;
    return false;
  }
  std::string describe(int driver, long long job) const {
    std::string out;
    if (const auto it = got_.find(driver); it != got_.end())
      for (const Got& g : it->second)
        if (g.job == job)
          out += " " + std::to_string(g.rec) + (g.what ? std::string(1, g.what) : "?") +
                 (g.lost ? "(lost)" : "");
    return out.empty() ? " (nothing)" : out;
  }
  void clear() {
    got_.clear();
    problems.clear();
  }
  std::vector<std::string> problems;

 private:
  std::map<int, std::vector<Got>> got_;
};

class HoldingModel {
 public:
  // How a driver came to a line of the job, by the desk's moves.
  enum class Role { Holder, HandedFrom, MessageOnly };
  // What the step may clear of the job's recorded progress: nothing, its delivery ("After
  // Pickup"), its acceptance, pick-up and delivery ("Before Pickup"); a take-off or a
  // line's delete that leaves no holder clears the despatch of a job not delivered (the
  // lines left of a job waiting for its pick-up go too).
  enum class Clears { None, Delivery, Progress, TakeOff, LineDelete };

  struct Row {
    long long rec = 0;
    int driver = 0;
    std::string type;
    bool sent = false;
    std::string status;
  };
  struct Line {
    double revenue = 0;
    double percent = 0;
    bool paid = false;  // on a pay statement ('X') or paid ('P')
  };
  struct Job {
    bool found = false;
    bool despatched = false;
    bool pickedUp = false;
    bool delivered = false;
    std::string status;
    double charge = 0;
    std::map<int, Line> lines;
  };
  struct Tables {
    std::map<long long, Job> jobs;
    std::map<long long, std::vector<Row>> rows;  // by job, REC_ID order
  };

  HoldingModel(std::vector<long long> jobs, std::vector<int> drivers, std::set<int> withDevice)
      : jobs_(std::move(jobs)), drivers_(std::move(drivers)), withDevice_(std::move(withDevice)) {}

  // ---- the desk's moves that succeeded ----
  void gave(long long job, int driver, Role role) { roles_[{job, driver}] = role; }
  // The driver line form changes lines without splitting the charge again.
  void splitStale(long long job) { stale_.insert(job); }
  void splitDone(long long job) { stale_.erase(job); }

  bool holds(long long job, int driver) const {
    const auto j = now_.jobs.find(job);
    return j != now_.jobs.end() && j->second.lines.count(driver) != 0 && roleOf(job, driver) == Role::Holder;
  }
  const Tables& tables() const { return now_; }
  Role roleOf(long long job, int driver) const {
    const auto it = roles_.find({job, driver});
    return it == roles_.end() ? Role::Holder : it->second;
  }
  // His newest device row of the job ever read, and what it is ('J', 'C'; 0: none).
  std::pair<long long, char> newest(long long job, int driver) const {
    const auto it = newest_.find({job, driver});
    return it == newest_.end() ? std::make_pair(0LL, '\0') : it->second;
  }
  // Whether his device is to have the job: he holds it and his newest device row of it is
  // a job row.
  bool wanted(long long job, int driver) const {
    return holds(job, driver) && newest(job, driver).second == 'J';
  }

  // Reads the tables again (after a step) without checking: new lines hold unless a move
  // said otherwise, and every device row is remembered.
  void read(std::vector<std::string>& broken) {
    now_ = readTables(broken);
    for (const long long job : jobs_) {
      const Job& j = now_.jobs[job];
      for (const int d : drivers_)
        if (!j.lines.count(d)) roles_.erase({job, d});
      if (const auto it = now_.rows.find(job); it != now_.rows.end())
        for (const Row& r : it->second) learn(job, r.driver, r.rec, r.type);
    }
  }
  void learn(long long job, int driver, long long rec, const std::string& type) {
    if (type != "JOB" && type != "UNALLOCATE") return;
    auto& n = newest_[{job, driver}];
    if (rec >= n.first) n = {rec, type == "JOB" ? 'J' : 'C'};
  }
  // Every invariant broken after a step, in words; empty when the tables keep the model.
  // `drained`: the queue has been sent and confirmed to the end.
  // `clears` is about the step's job `stepJob` (0: none); the other jobs' stamps stay.
  std::vector<std::string> check(Devices& devices, Clears clears, bool drained, long long stepJob = 0) {
    std::vector<std::string> broken;
    read(broken);
    for (const long long job : jobs_)
      checkJob(job, devices, job == stepJob ? clears : Clears::None, drained, broken);
    for (const std::string& p : devices.problems) broken.push_back(p);
    devices.problems.clear();
    before_ = now_;
    hasBefore_ = true;
    return broken;
  }

  // A new sequence: nothing of the last one is kept.
  void reset() {
    hasBefore_ = false;
    roles_.clear();
    stale_.clear();
    newest_.clear();
    now_ = {};
    before_ = {};
  }

  // What the driver's rows still to go will leave on his device ('J', 'C'; 0: nothing that
  // counts waits): his newest device row, when it is unsent or sent and waiting for its
  // report (the older ones are outdated by it and never go again).
  static char pending(const Tables& t, long long job, int driver) {
    const auto it = t.rows.find(job);
    if (it == t.rows.end()) return 0;
    const Row* newest = nullptr;
    for (const Row& r : it->second)
      if (r.driver == driver && (r.type == "JOB" || r.type == "UNALLOCATE")) newest = &r;
    if (!newest) return 0;
    const bool waiting = (!newest->sent && newest->status != "!") || (newest->sent && newest->status == "X");
    return waiting ? (newest->type == "JOB" ? 'J' : 'C') : 0;
  }

  std::string describe(long long job, const Devices& devices) const {
    std::string out = " [lines:";
    const auto j = now_.jobs.find(job);
    if (j != now_.jobs.end())
      for (const auto& [driver, line] : j->second.lines) {
        out += " " + std::to_string(driver);
        const Role r = roleOf(job, driver);
        out += r == Role::Holder ? "" : r == Role::HandedFrom ? "(handed from)" : "(message only)";
      }
    out += "; queue:";
    if (const auto it = now_.rows.find(job); it != now_.rows.end())
      for (const Row& r : it->second)
        out += " " + std::to_string(r.rec) + "/" + std::to_string(r.driver) + "/" + r.type +
               (r.sent ? "/sent" : "") + (r.status.empty() ? "" : "/" + r.status);
    out += "; devices:";
    for (const int d : drivers_)
      if (withDevice_.count(d)) out += " " + std::to_string(d) + ":" + devices.describe(d, job);
    return out + "]";
  }

 private:
  Tables readTables(std::vector<std::string>& broken) const {
    Tables t;
    std::string list;
    for (const long long job : jobs_) list += (list.empty() ? "" : ",") + std::to_string(job);
    {
      db::Statement st;
      if (!st.run("SELECT i.JOB_NO, i.STATUS, i.INV_CHG, i.TIME_DESPATCHED IS NOT NULL AS DESPATCHED, "
                  "i.TIME_PICKED_UP IS NOT NULL AS PICKED_UP, i.TIME_DELIVERED IS NOT NULL AS DELIVERED, "
                  "d.DRIVER_CODE, d.JOB_REVENUE, d.JOB_REVENUE_PERCENT, d.STATUS AS LINE_STATUS FROM inv i "
                  "LEFT JOIN inv_driv d ON "
                  "d.JOB_NO = i.JOB_NO WHERE i.JOB_NO IN (" +
                  list + ")"))
        broken.push_back("the jobs could not be read: " + st.error().describe());
      while (st.fetch()) {
        Job& j = t.jobs[db::integerOf(st, "JOB_NO").value_or(0)];
        j.found = true;
        j.status = clip(db::textOf(st, "STATUS").value_or(""));
        j.charge = std::atof(db::textOf(st, "INV_CHG").value_or("0").c_str());
        j.despatched = db::integerOf(st, "DESPATCHED").value_or(0) != 0;
        j.pickedUp = db::integerOf(st, "PICKED_UP").value_or(0) != 0;
        j.delivered = db::integerOf(st, "DELIVERED").value_or(0) != 0;
        if (const auto d = db::integerOf(st, "DRIVER_CODE"))
          j.lines[static_cast<int>(*d)] = {
              std::atof(db::textOf(st, "JOB_REVENUE").value_or("0").c_str()),
              std::atof(db::textOf(st, "JOB_REVENUE_PERCENT").value_or("0").c_str()),
              clip(db::textOf(st, "LINE_STATUS").value_or("")) == "X" ||
                  clip(db::textOf(st, "LINE_STATUS").value_or("")) == "P"};
      }
    }
    {
      db::Statement st;
      if (!st.run(
              "SELECT REC_ID, JOB_NO, DRIVER, MSG_TYPE, MSG_SENT_FLAG, MSG_STATUS FROM mdtxout WHERE JOB_NO "
              "IN (" +
              list + ") ORDER BY REC_ID"))
        broken.push_back("the out-queue could not be read: " + st.error().describe());
      while (st.fetch()) {
        Row r;
        r.rec = db::integerOf(st, "REC_ID").value_or(0);
        r.driver = static_cast<int>(db::integerOf(st, "DRIVER").value_or(0));
        r.type = clip(db::textOf(st, "MSG_TYPE").value_or(""));
        r.sent = clip(db::textOf(st, "MSG_SENT_FLAG").value_or("")) == "Y";
        r.status = clip(db::textOf(st, "MSG_STATUS").value_or(""));
        if (r.type == "JOB" || r.type == "UNALLOCATE" || r.type == "MESSAGE")
          t.rows[db::integerOf(st, "JOB_NO").value_or(0)].push_back(r);
      }
    }
    return t;
  }

  // The shares the split gives each line: a fixed percentage of the whole charge first,
  // the rest in equal shares over the lines without one; one line takes all.
  static std::map<int, double> split(const Job& j) {
    std::map<int, double> out;
    if (j.lines.size() == 1) {
      out[j.lines.begin()->first] = j.charge;
      return out;
    }
    double left = j.charge;
    int plain = 0;
    for (const auto& [d, l] : j.lines)
      if (l.percent != 0)
        left -= j.charge * l.percent / 100;
      else
        ++plain;
    for (const auto& [d, l] : j.lines) out[d] = l.percent != 0 ? j.charge * l.percent / 100 : left / plain;
    return out;
  }

  void checkJob(long long job, const Devices& devices, Clears clears, bool drained,
                std::vector<std::string>& broken) const {
    const std::string name = "job " + std::to_string(job);
    const auto found = now_.jobs.find(job);
    if (found == now_.jobs.end() || !found->second.found) return;
    const Job& j = found->second;
    std::vector<int> holders;
    for (const int d : drivers_)
      if (holds(job, d)) holders.push_back(d);
    const bool inOperations = j.status.empty();
    const std::string stage = !inOperations ? " (in accounts)"
                              : j.delivered ? " (delivered)"
                              : j.pickedUp  ? " (picked up)"
                                            : "";
    // A job in operations with a despatch stamp has a holder; a job nobody holds has none
    // (it is on the despatchers' board).
    if (j.despatched && holders.empty() && inOperations && !j.delivered)
      broken.push_back(name + stage + " is despatched (off the despatchers' board) but no driver holds it" +
                       describe(job, devices));
    // Each device is to end with the job exactly when its driver holds it and his newest
    // device row is a job row.
    for (const int d : drivers_) {
      if (!withDevice_.count(d)) continue;
      const char next = drained ? 0 : pending(now_, job, d);
      const char ends = next ? next : devices.last(d, job);
      const bool wantIt = wanted(job, d);
      if (!wantIt && ends == 'J')
        broken.push_back(
            name + stage + ": the device of driver " + std::to_string(d) +
            (holds(job, d) ? ", whose newest row of it is its withdrawal," : ", who does not hold it,") +
            " has it or will get it" + describe(job, devices));
      // (A job delivered or in accounts is done: a holder's device that never got it
      // misses nothing.)
      if (wantIt && ends != 'J' && inOperations && !j.delivered)
        broken.push_back(name + stage + ": driver " + std::to_string(d) +
                         " holds it but his device neither has it nor will get it" + describe(job, devices));
      if (drained && pending(now_, job, d))
        broken.push_back(name + ": a row of driver " + std::to_string(d) + " still waits after the drain" +
                         describe(job, devices));
    }
    // The lines' revenue is the split of the charge, after every move that splits: each
    // share within a cent of its exact part, the shares together their exact total rounded
    // to cents (the charge, unless fixed percentages leave part of it to nobody).
    if (!stale_.count(job) && !j.lines.empty()) {
      const std::map<int, double> want = split(j);
      double exact = 0, written = 0;
      for (const auto& [d, l] : j.lines) {
        exact += want.at(d);
        written += l.revenue;
      }
      for (const auto& [d, l] : j.lines)
        if (std::fabs(l.revenue - want.at(d)) > 0.0101 ||
            std::fabs(written - std::round(exact * 100) / 100) > 0.0051) {
          char text[200];
          std::snprintf(
              text, sizeof text,
              ": the revenue of driver %d's line is %.2f, the split gives %.4f (%.2f in all, written %.2f)",
              d, l.revenue, want.at(d), exact, written);
          broken.push_back(name + text + describe(job, devices));
          break;
        }
    }
    if (!hasBefore_) return;
    const auto was = before_.jobs.find(job);
    if (was == before_.jobs.end() || !was->second.found) return;
    // A take-off that leaves a job waiting for its pick-up with no holder leaves no line but
    // the paid ones (a picked-up job goes back with its drivers' lines; a delivered one keeps
    // them all).
    const bool wasWaiting = was->second.status.empty() && !was->second.pickedUp && !was->second.delivered;
    if (clears == Clears::TakeOff && holders.empty() && wasWaiting)
      for (const auto& [d, l] : j.lines)
        if (!l.paid) {
          broken.push_back(name + stage +
                           ": the take-off of its last holder left the lines of drivers who do not "
                           "hold it" +
                           describe(job, devices));
          break;
        }
    // A paid line stays: the job keeps its record of that payment.
    for (const auto& [d, l] : was->second.lines)
      if (l.paid && !j.lines.count(d))
        broken.push_back(name + stage + ": the paid line of driver " + std::to_string(d) + " was deleted" +
                         describe(job, devices));
    // A recorded pick-up or delivery stays whoever is taken off: only the hand-overs that
    // clear them do ("After Pickup" the delivery, "Before Pickup" the progress).
    const bool mayClearAll = clears == Clears::Progress;
    const bool mayClearDelivery = mayClearAll || clears == Clears::Delivery;
    if (was->second.despatched && !j.despatched && !holders.empty())
      broken.push_back(name + stage + ": its despatch was cleared while driver " +
                       std::to_string(holders.front()) + " holds it" + describe(job, devices));
    if (was->second.pickedUp && !j.pickedUp && !mayClearAll)
      broken.push_back(name + ": its recorded pick-up was cleared" + describe(job, devices));
    if (was->second.delivered && !j.delivered && !mayClearDelivery)
      broken.push_back(name + ": its recorded delivery was cleared" + describe(job, devices));
    // No reply records progress on a job nobody holds.
    if (holders.empty() && inOperations &&
        ((!was->second.pickedUp && j.pickedUp) || (!was->second.delivered && j.delivered)))
      broken.push_back(name + stage + ": a device's reply recorded progress on it while nobody holds it" +
                       describe(job, devices));
  }

  std::vector<long long> jobs_;
  std::vector<int> drivers_;
  std::set<int> withDevice_;
  std::map<std::pair<long long, int>, Role> roles_;
  std::map<std::pair<long long, int>, std::pair<long long, char>> newest_;
  std::set<long long> stale_;
  Tables now_, before_;
  bool hasBefore_ = false;
};

}  // namespace vok::test
