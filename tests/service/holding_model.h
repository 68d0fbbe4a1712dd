#pragma once
// The checker of the device roads' holding model (docs/architecture.md, "Who holds a job"):
// it reads the jobs, their driver lines and the out-queue, and with what the drivers'
// devices confirmed (DeviceShows) tells every invariant the tables break. Called after
// every unit of work of a road; the invariant between two units (no job row of a holder
// deleted unsent) compares with the tables as the previous call read them.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"

namespace vok::test {

// What each driver's device shows of a job, as the device confirmed it: the job ('J', its
// job message reported on the device) or its withdrawal ('C'); absent: never confirmed.
// The device shows the latest of the messages it got, by their queue row (a confirmation
// that arrives late does not undo a newer message).
class DeviceShows {
 public:
  void confirmed(int driver, long long job, long long rec, char what) {
    Shown& s = last_[{driver, job}];
    if (rec < s.rec) return;
    s = {rec, what};
  }
  char of(int driver, long long job) const {
    const auto it = last_.find({driver, job});
    return it == last_.end() ? 0 : it->second.what;
  }
  void clear() { last_.clear(); }

 private:
  struct Shown {
    long long rec = 0;
    char what = 0;
  };
  std::map<std::pair<int, long long>, Shown> last_;
};

class HoldingModel {
 public:
  HoldingModel(std::vector<long long> jobs, std::vector<int> drivers)
      : jobs_(std::move(jobs)), drivers_(std::move(drivers)) {}

  // Every invariant broken now, in words; empty when the tables keep the model.
  std::vector<std::string> check(const DeviceShows& shows) {
    std::vector<std::string> broken;
    Tables now = read(broken);
    for (const long long job : jobs_) checkJob(job, now, shows, broken);
    previous_ = std::move(now);
    previousShows_ = shows;
    hasPrevious_ = true;
    return broken;
  }
  // A new sequence: nothing of the last one is compared with.
  void reset() { hasPrevious_ = false; }

 private:
  struct Row {
    long long rec = 0;
    int driver = 0;
    std::string type;
    bool sent = false;
  };
  struct Job {
    bool found = false;
    bool despatched = false;
    bool waiting = false;  // in operations, neither picked up nor delivered
    std::string revenue;   // the lines' revenue against the charge, when they differ
    std::set<int> lines;   // the drivers with a line
  };
  struct Tables {
    std::map<long long, Job> jobs;
    std::map<long long, std::vector<Row>> rows;  // by job, REC_ID order
  };

  static bool aboutTheJob(const std::string& type) {
    return type == "JOB" || type == "UNALLOCATE" || type == "MESSAGE";
  }

  Tables read(std::vector<std::string>& broken) const {
    Tables t;
    std::string list;
    for (const long long job : jobs_) list += (list.empty() ? "" : ",") + std::to_string(job);
    {
      db::Statement st;
      if (!st.run("SELECT JOB_NO, STATUS, TIME_DESPATCHED IS NOT NULL AS DESPATCHED, TIME_PICKED_UP IS NULL "
                  "AND TIME_DELIVERED IS NULL AS NOT_STARTED, (SELECT IF(SUM(d.JOB_REVENUE) = i.INV_CHG, '', "
                  "CONCAT(SUM(d.JOB_REVENUE), ' against ', i.INV_CHG)) FROM inv_driv d WHERE d.JOB_NO = "
                  "i.JOB_NO) "
                  "AS REVENUE FROM inv i WHERE JOB_NO IN (" +
                  list + ")"))
        broken.push_back("the jobs could not be read: " + st.error().describe());
      while (st.fetch()) {
        Job& j = t.jobs[db::integerOf(st, "JOB_NO").value_or(0)];
        j.found = true;
        j.despatched = db::integerOf(st, "DESPATCHED").value_or(0) != 0;
        j.waiting = clip(db::textOf(st, "STATUS").value_or("")).empty() &&
                    db::integerOf(st, "NOT_STARTED").value_or(0) != 0;
        j.revenue = db::textOf(st, "REVENUE").value_or("");
      }
    }
    {
      db::Statement st;
      if (!st.run("SELECT JOB_NO, DRIVER_CODE FROM inv_driv WHERE JOB_NO IN (" + list + ")"))
        broken.push_back("the driver lines could not be read: " + st.error().describe());
      while (st.fetch())
        t.jobs[db::integerOf(st, "JOB_NO").value_or(0)].lines.insert(
            static_cast<int>(db::integerOf(st, "DRIVER_CODE").value_or(0)));
    }
    {
      db::Statement st;
      if (!st.run("SELECT REC_ID, JOB_NO, DRIVER, MSG_TYPE, MSG_SENT_FLAG FROM mdtxout WHERE JOB_NO IN (" +
                  list + ") ORDER BY REC_ID"))
        broken.push_back("the out-queue could not be read: " + st.error().describe());
      while (st.fetch()) {
        Row r;
        r.rec = db::integerOf(st, "REC_ID").value_or(0);
        r.driver = static_cast<int>(db::integerOf(st, "DRIVER").value_or(0));
        r.type = clip(db::textOf(st, "MSG_TYPE").value_or(""));
        r.sent = clip(db::textOf(st, "MSG_SENT_FLAG").value_or("")) == "Y";
        if (aboutTheJob(r.type)) t.rows[db::integerOf(st, "JOB_NO").value_or(0)].push_back(r);
      }
    }
    return t;
  }

  // The driver's current message for the job: his latest queue row about it, or, when the
  // queue has none, what his device confirmed last.
  static const Row* latestRow(const Tables& t, long long job, int driver) {
    const auto it = t.rows.find(job);
    if (it == t.rows.end()) return nullptr;
    const Row* latest = nullptr;
    for (const Row& r : it->second)
      if (r.driver == driver) latest = &r;
    return latest;
  }
  static std::string current(const Tables& t, const DeviceShows& shows, long long job, int driver) {
    if (const Row* r = latestRow(t, job, driver)) return r->type;
    const char shown = shows.of(driver, job);
    return shown == 'J' ? "JOB" : shown == 'C' ? "UNALLOCATE" : "";
  }
  // A holder: his line is on the job and his current message for it is the job.
  static bool holds(const Tables& t, const DeviceShows& shows, long long job, int driver) {
    const auto j = t.jobs.find(job);
    return j != t.jobs.end() && j->second.lines.count(driver) != 0 && current(t, shows, job, driver) == "JOB";
  }

  std::string describe(const Tables& t, long long job) const {
    std::string out = " [lines:";
    const auto j = t.jobs.find(job);
    if (j != t.jobs.end())
      for (const int driver : j->second.lines) out += " " + std::to_string(driver);
    out += "; queue:";
    if (const auto it = t.rows.find(job); it != t.rows.end())
      for (const Row& r : it->second)
        out += " " + std::to_string(r.rec) + "/" + std::to_string(r.driver) + "/" + r.type +
               (r.sent ? "/sent" : "");
    return out + "]";
  }

  void checkJob(long long job, const Tables& t, const DeviceShows& shows,
                std::vector<std::string>& broken) const {
    const std::string name = "job " + std::to_string(job);
    const auto found = t.jobs.find(job);
    if (found == t.jobs.end() || !found->second.found) return;
    const Job& j = found->second;
    std::vector<int> holders;
    for (const int d : drivers_)
      if (holds(t, shows, job, d)) holders.push_back(d);
    if (j.waiting) {
      // A despatched job has a holder, whose device has it or will get it; a job nobody
      // holds is not despatched, so it is on the despatchers' board.
      if (j.despatched && holders.empty())
        broken.push_back(name + " is despatched (off the despatchers' board) but no driver holds it" +
                         describe(t, job));
      // No device of a driver who does not hold the job has it or will get it: a driver
      // taken off or handed over from is sent his withdrawal.
      for (const int d : drivers_)
        if (std::find(holders.begin(), holders.end(), d) == holders.end() &&
            current(t, shows, job, d) == "JOB")
          broken.push_back(name + ": the device of driver " + std::to_string(d) +
                           ", who does not hold it, has it or will get it and no withdrawal is queued" +
                           describe(t, job));
    }
    // The lines' revenue sums to the job's charge.
    if (!j.revenue.empty())
      broken.push_back(name + ": its lines' revenue is not its charge: " + j.revenue + describe(t, job));
    // No job row of a current holder is deleted or closed unsent: a holder's unsent job
    // message before this unit of work is still there, unless the desk has written a newer
    // row of his for the job or taken his line off, or the job's work has begun.
    if (!hasPrevious_ || !j.waiting) return;
    const auto before = previous_.rows.find(job);
    if (before == previous_.rows.end()) return;
    for (const int d : drivers_) {
      if (!holds(previous_, previousShows_, job, d)) continue;
      const Row* was = latestRow(previous_, job, d);
      if (!was || was->type != "JOB" || was->sent) continue;
      if (!j.lines.count(d)) continue;
      bool still = false, newer = false;
      if (const auto it = t.rows.find(job); it != t.rows.end())
        for (const Row& r : it->second)
          if (r.driver == d) {
            still = still || r.rec == was->rec;
            newer = newer || r.rec > was->rec;
          }
      if (!still && !newer)
        broken.push_back(name + ": the unsent job message " + std::to_string(was->rec) + " of driver " +
                         std::to_string(d) + ", who holds it, was deleted" + describe(t, job));
    }
  }

  std::vector<long long> jobs_;
  std::vector<int> drivers_;
  Tables previous_;
  DeviceShows previousShows_;
  bool hasPrevious_ = false;
};

}  // namespace vok::test
