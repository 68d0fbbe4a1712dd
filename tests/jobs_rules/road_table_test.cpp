// The job rules on their own: each stage read from a stored row (billed read the one
// way, whichever of its marks a job carries), the table of what every road may do at
// every stage and the message of each refusal, the sender checks of a device, and the
// writers every road shares: events, the delivery audit, the devices' time stamps.
#include <string>

#include "jobs/rules/device_stamps.h"
#include "jobs/rules/job_events.h"
#include "jobs/rules/job_roads.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_rules/stage_rows.h"

using namespace vok;
using namespace vok::test;
using namespace vok::jobrules;

static auto* const roadTableTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("job_rules"));

namespace {

constexpr Stage kAllStages[] = {Stage::Booked,     Stage::Despatched, Stage::PickedUp, Stage::Delivered,
                                Stage::InAccounts, Stage::Billed,     Stage::Quote,    Stage::Cancelled};

// One letter per answer: y allowed, or the refusal.
char letterOf(Reason r) {
  switch (r) {
    case Reason::Allowed:
      return 'y';
    case Reason::Cancelled:
      return 'C';
    case Reason::Billed:
      return 'B';
    case Reason::InAccounts:
      return 'A';
    case Reason::Quote:
      return 'Q';
    case Reason::Despatched:
      return 'D';
    case Reason::PickedUp:
      return 'P';
    case Reason::Delivered:
      return 'V';
    case Reason::NotSent:
      return 'N';
    case Reason::NotDespatched:
      return 'S';
    case Reason::NotThisDriver:
      return 'T';
    case Reason::DriverRow:
      return 'R';
    case Reason::NewJobsOnly:
      return 'O';
  }
  return '?';
}

dict::INV_Record jobAt(Stage s) {
  dict::INV_Record j{};
  j.JOB_NO = 900;
  reachStage(j, s);
  return j;
}

TEST(JobStages, EachStageIsReadFromTheRowOneWay) {
  for (Stage s : kStoredStages) EXPECT_EQ(stageOf(jobAt(s), false), s) << stageName(s);
  EXPECT_EQ(storedStage(table::RowRead{}, jobAt(Stage::Delivered)), Stage::Cancelled);
  // A driver line despatches a job that has no despatch stamp (the desktop's driver-line
  // form adds one so); it changes no later stage.
  EXPECT_EQ(stageOf(jobAt(Stage::Booked), true), Stage::Despatched);
  for (Stage s : kStoredStages) {
    if (s != Stage::Booked) {
      EXPECT_EQ(stageOf(jobAt(s), true), s) << stageName(s);
    }
  }

  // Every mark of billing bills the job, whatever else it carries.
  struct Mark {
    const char* name;
    void (*set)(dict::INV_Record&);
  };
  const Mark marks[] = {
      {"invoice run date", [](auto& j) { j.DATE_BILLED = Date::today(); }},
      {"invoice number", [](auto& j) { j.INVOICE_BILLED = 12; }},
      {"period end status", [](auto& j) { j.STATUS = "B"; }},
      {"status the forms treat as billed", [](auto& j) { j.STATUS = "P"; }},
  };
  for (const Mark& m : marks) {
    for (Stage before : {Stage::Booked, Stage::Delivered, Stage::InAccounts}) {
      dict::INV_Record j = jobAt(before);
      m.set(j);
      EXPECT_TRUE(isBilled(j)) << m.name;
      EXPECT_FALSE(isInAccounts(j)) << m.name;
      EXPECT_FALSE(isInOperations(j)) << m.name;
      EXPECT_EQ(stageOf(j, false), Stage::Billed) << m.name << " on a job " << stageName(before);
    }
  }
  // A pre-allocation mark sends nothing: the job is still booked (a job given back as
  // unreachable carries one); an agent's job is told apart.
  dict::INV_Record pre = jobAt(Stage::Booked);
  pre.PRE_ALLOCATED_DRIVER = 7;
  EXPECT_EQ(stageOf(pre, false), Stage::Booked);
  EXPECT_FALSE(isAgentJob(pre));
  pre.AGENT_CODE = "COASTAL";
  EXPECT_TRUE(isAgentJob(pre));
  // A delivery recorded without a pick-up or despatch (an agent's) is a delivery.
  dict::INV_Record agentDelivered = jobAt(Stage::Booked);
  agentDelivered.DATE_DELIVERED = Date::today();
  EXPECT_EQ(stageOf(agentDelivered, false), Stage::Delivered);
}

class RoadTable : public BookingTest {
 protected:
  // The answer for each stage, then (after a blank) for a stored job held by a driver line
  // without a despatch stamp, asked as every road asks: under the job's lock.
  std::string row(Road road, Action action) {
    std::string letters;
    for (Stage s : kAllStages) letters += letterOf(check(road, action, s).reason);
    db::Work work;
    dict::INV_Record stored;
    letters += ' ';
    letters += letterOf(checkLocked(road, action, kLineOnly, stored).reason);
    return letters;
  }
  static constexpr std::uint32_t kLineOnly = 903;
};

// Rows: road and action; columns: booked, despatched, picked up, delivered, in accounts,
// billed, quote, cancelled, and a job with a driver line and no despatch stamp.
TEST_F(RoadTable, WhatEachRoadMayDoAtEachStage) {
  putJob(kLineOnly, [](auto&) {});
  putDriverLine(kLineOnly, 7);
  struct Case {
    Road road;
    Action action;
    const char* name;
    const char* letters;
  };
  const Case cases[] = {
      {Road::JobForm, Action::Change, "job form save", "yyyyyByC y"},
      {Road::JobForm, Action::Lines, "desktop legs, shipment lines, extra charges", "yyyyyByC y"},
      {Road::JobForm, Action::Details, "desktop containers, pack IDs, references, dimensions", "yyyyyyyC y"},
      {Road::JobForm, Action::DriverLines, "desktop driver lines, corrected past billing", "yyyyyyyC y"},
      {Road::JobForm, Action::Delete, "job form cancel", "yyyyABQC y"},
      {Road::JobForm, Action::Deliver, "office's manual delivery", "yyyyyBQC y"},
      {Road::JobForm, Action::PickUp, "office's pick-up", "yyyyyBQC y"},
      {Road::DespatchDesk, Action::Deliver, "driver board's Update Delivery", "NyyyyBQC y"},
      {Road::DespatchDesk, Action::PickUp, "driver board's Update Pickup, site pick-up stamp", "NyyyyBQC S"},
      {Road::DespatchDesk, Action::DriverLines, "allocation, mark, un-allocation, hand-over", "yyyyyByC y"},
      {Road::DespatchDesk, Action::Move, "move between operations and accounts", "yyyyyBQC y"},
      {Road::ClientPortal, Action::Change, "client change", "yDPVAByC D"},
      {Road::ClientPortal, Action::Delete, "client delete: a driver row or a recorded pick-up stops it",
       "yyPVAByC R"},
      {Road::ClientPortal, Action::Lines, "client lines", "yDPVAByC D"},
      {Road::ClientPortal, Action::Deliver, "client proof of delivery, entered or corrected", "yyyyyBQC y"},
      {Road::BookingPortal, Action::Change, "booking change", "yDPVAByC D"},
      {Road::BookingPortal, Action::Delete, "booking delete: a driver row or a recorded pick-up stops it",
       "yyPVAByC R"},
      {Road::BookingPortal, Action::Lines, "booking legs and containers", "yDPVAByC D"},
      {Road::BookingPortal, Action::Upload, "booking document, at every stage", "yyyyyyyC y"},
      {Road::AgentPortal, Action::Milestone, "agent milestone, corrected after delivery", "yyyyyBQC y"},
      {Road::AgentPortal, Action::Deliver, "agent proof of delivery, corrected after delivery", "yyyyyBQC y"},
      {Road::AgentPortal, Action::Delete, "agent delete", "DDDVABQC D"},
      {Road::DeviceReply, Action::Accept, "device acceptance", "NyyyyBQC y"},
      {Road::DeviceReply, Action::PickUp, "device pick-up", "NyyyyBQC y"},
      {Road::DeviceReply, Action::Deliver, "device delivery, late ones in accounts", "NyyyyBQC y"},
      {Road::FleetPacket, Action::PickUp, "fleet pick-up", "NyyyyBQC y"},
      {Road::FleetPacket, Action::Deliver, "fleet delivery", "NyyyyBQC y"},
      {Road::XmlImport, Action::Change, "XML update", "yDPVAByC D"},
      {Road::XmlImport, Action::Lines, "XML update's legs and containers", "yDPVAByC D"},
      {Road::PartnerImport, Action::Change, "partner file", "OOOOOBOC O"},
  };
  for (const Case& c : cases) EXPECT_EQ(row(c.road, c.action), c.letters) << c.name;

  // The driver line is read under the lock with the row: the same job without it is booked.
  {
    db::Work work;
    dict::INV_Record stored;
    ASSERT_TRUE(lockJob(kLineOnly, stored).found);
    EXPECT_EQ(storedStage(stored), Stage::Despatched);
    stored.JOB_NO = 904;  // no line under this number
    EXPECT_EQ(storedStage(stored), Stage::Booked);
  }
  EXPECT_EQ(check(Road::BookingPortal, Action::Delete, Standing{Stage::Despatched, true}).message,
            "Unable to Delete, Child records exist in table INV_DRIV");
  EXPECT_EQ(check(Road::BookingPortal, Action::Delete, Standing{Stage::Quote, true}).reason,
            Reason::DriverRow);
  // A portal's delete: a driver line is told in the site's restriction words at every stage
  // in operations; without one, a pick-up or delivery recorded (an agent's) in the stage's.
  for (Road r : {Road::ClientPortal, Road::BookingPortal}) {
    for (Stage s : {Stage::PickedUp, Stage::Delivered})
      EXPECT_EQ(check(r, Action::Delete, Standing{s, true}).reason, Reason::DriverRow) << stageName(s);
    EXPECT_EQ(check(r, Action::Delete, Standing{Stage::PickedUp, false}).message,
              "This job has been picked up: it can no longer be changed here.");
    EXPECT_EQ(check(r, Action::Delete, Standing{Stage::Delivered, false}).reason, Reason::Delivered);
  }
  EXPECT_EQ(check(Road::DespatchDesk, Action::Move, Stage::Billed).message,
            "This job has already been invoiced to the client. It is illegal to move it back to operations.");

  // The stored row gives the same answer as its stage, with the refusal's own words.
  for (Stage s : kStoredStages) {
    const Verdict v = check(Road::DeviceReply, Action::Deliver, jobAt(s));
    EXPECT_EQ(v.reason, check(Road::DeviceReply, Action::Deliver, s).reason) << stageName(s);
    EXPECT_EQ(v.message, messageOf(v.reason));
    EXPECT_EQ(v.message.empty(), bool(v)) << "a refusal always says why";
  }
  EXPECT_EQ(check(Road::JobForm, Action::Change, Stage::Billed).message, kBilledText);
  EXPECT_EQ(check(Road::JobForm, Action::Lines, Stage::Billed).message, kBilledText);
  // Billed driver lines are the job form's alone: no other road takes them.
  for (Road r : {Road::ClientPortal, Road::BookingPortal, Road::AgentPortal, Road::XmlImport})
    EXPECT_EQ(check(r, Action::DriverLines, Stage::Billed).reason, Reason::Billed);
  EXPECT_EQ(messageOf(Reason::Delivered),
            "The delivery of this job has been recorded already and cannot be changed here.");
  EXPECT_EQ(messageOf(Reason::Quote), "The job is a quote: make it into a job first.");
}

// The despatch stamp decides for two roads on a stored row, whatever its stage: an update
// file is refused for a quote despatched to a driver, and the despatcher enters a pick-up
// only for a job whose despatch is stamped.
TEST_F(RoadTable, TheDespatchStampDecidesForTheUpdateFileAndTheDesksPickup) {
  dict::INV_Record quote = jobAt(Stage::Quote);
  EXPECT_TRUE(check(Road::XmlImport, Action::Change, quote));
  quote.DATE_DESPATCHED = Date::today();
  quote.TIME_DESPATCHED = Time::fromHms(8, 0, 0);
  ASSERT_EQ(storedStage(quote), Stage::Quote);
  const Verdict update = check(Road::XmlImport, Action::Change, quote);
  EXPECT_EQ(update.reason, Reason::Despatched);
  EXPECT_EQ(update.message, messageOf(Reason::Despatched));
  EXPECT_EQ(check(Road::XmlImport, Action::Change, jobAt(Stage::PickedUp)).reason, Reason::PickedUp)
      << "a later stage keeps its own words";

  struct Case {
    const char* name;
    dict::INV_Record job;
    Reason pickup;
  };
  dict::INV_Record agentDelivered = jobAt(Stage::Booked);
  agentDelivered.DATE_DELIVERED = Date::today();
  const Case cases[] = {
      {"booked", jobAt(Stage::Booked), Reason::NotDespatched},
      {"despatched", jobAt(Stage::Despatched), Reason::Allowed},
      {"delivered", jobAt(Stage::Delivered), Reason::Allowed},
      {"delivered by an agent, never despatched", agentDelivered, Reason::NotDespatched},
      {"billed", jobAt(Stage::Billed), Reason::Billed},
      {"quote", jobAt(Stage::Quote), Reason::Quote},
  };
  for (const Case& c : cases) {
    const Verdict v = check(Road::DespatchDesk, Action::PickUp, c.job);
    EXPECT_EQ(v.reason, c.pickup) << c.name;
    EXPECT_EQ(v.message, messageOf(c.pickup)) << c.name;
  }
  EXPECT_EQ(messageOf(Reason::NotDespatched), "This job has not been despatched");
}

TEST(JobStages, ADeviceReplyNamingADriverComesFromADriverOnTheJob) {
  const dict::INV_Record sent = jobAt(Stage::Despatched);
  EXPECT_TRUE(checkDevice(Road::DeviceReply, Action::Deliver, sent, true));
  EXPECT_EQ(checkDevice(Road::DeviceReply, Action::Deliver, sent, false).reason, Reason::NotThisDriver);
  // A reply known by its job alone (no driver named) is the job's.
  EXPECT_TRUE(checkDevice(Road::DeviceReply, Action::Deliver, sent, std::nullopt));
  // A job handed to an agent may be given to a driver too: its driver's device answers.
  dict::INV_Record agents = sent;
  agents.AGENT_CODE = "COASTAL";
  EXPECT_TRUE(checkDevice(Road::DeviceReply, Action::PickUp, agents, true));
  EXPECT_EQ(checkDevice(Road::FleetPacket, Action::Deliver, jobAt(Stage::Billed), true).reason,
            Reason::Billed);
  EXPECT_EQ(checkDevice(Road::DeviceReply, Action::Deliver, jobAt(Stage::Booked), true).reason,
            Reason::NotSent);
  EXPECT_EQ(messageOf(Reason::NotThisDriver), "The job is not allocated to this driver.");
}

class JobWriters : public BookingTest {
 protected:
  void putStage(std::uint32_t no, Stage s) {
    putJob(no, [&](auto& j) { reachStage(j, s); });
  }
};

TEST_F(JobWriters, EventsAndTheDeliveryAuditAreWrittenOnceInTheCallersWork) {
  putStage(901, Stage::PickedUp);
  putDriverLine(901, 7);
  {
    db::Work work;
    dict::INV_Record stored;
    const Verdict v = checkLocked(Road::DeviceReply, Action::Deliver, 901, stored);
    ASSERT_TRUE(v) << v.message;
    EXPECT_EQ(stored.JOB_NO, 901u);
    const auto onJob = driverHasJob(Road::DeviceReply, 901, 7);
    ASSERT_TRUE(onJob.has_value());
    EXPECT_TRUE(*onJob);
    EXPECT_EQ(driverHasJob(Road::DeviceReply, 901, 8).value_or(true), false);
    ASSERT_TRUE(writeJobEvents(901, {"PickUp", std::string(kDeliveryEvent)}));
    dict::INV_Record after = stored;
    after.POD_NAME = "J SMITH";
    after.DATE_DELIVERED = day(2026, 3, 4);
    after.TIME_DELIVERED = hm(14, 5);
    ASSERT_TRUE(auditDelivery(stored, after, deviceChanger(7)));
    // Undone with the work: nothing of it stays.
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit"), 0);

  db::Work work;
  ASSERT_TRUE(writeJobEvents(901, {"PickUp", std::string(kDeliveryEvent)}));
  dict::INV_Record before{};
  ASSERT_TRUE(lockJob(901, before).found);
  dict::INV_Record after = before;
  after.POD_NAME = "J SMITH";
  after.DATE_DELIVERED = day(2026, 3, 4);
  after.TIME_DELIVERED = hm(14, 5);
  ASSERT_TRUE(auditDelivery(before, after, deviceChanger(7)));
  ASSERT_TRUE(work.finish());
  EXPECT_EQ(text("SELECT GROUP_CONCAT(ACTION ORDER BY ID) FROM inv_triggers WHERE JOB_NO = 901 AND "
                 "DATE_CREATED = CURDATE() AND TIME_CREATED IS NOT NULL"),
            "PickUp,DELIVERY");
  EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT_WS('|', CHANGED_BY, FIELD_CHANGED, VALUE_BEFORE_CHANGE, "
                 "VALUE_AFTER_CHANGE) ORDER BY AUD_ID SEPARATOR ';') FROM inv_audit WHERE JOB_NO = 901"),
            "DRIVER 7|Date Delivered||04/03/2026;DRIVER 7|Time Delivered||14:05;DRIVER 7|POD Name||J SMITH");
}

// A stop's pick-up report sets the job's pick-up each time; the fleet's status only the
// first time. The delivered stamp is set once.
TEST_F(JobWriters, DeviceStampsFollowTheirReports) {
  putStage(902, Stage::Despatched);
  putLeg(902, 3, [](auto& l) { l.TO_LOC = "RYDE"; });
  auto stamps = [&] {
    return text(
        "SELECT CONCAT_WS('|', IFNULL(TIME_PICKED_UP, '-'), IFNULL(FR_TIME, '-'), IFNULL(TO_TIME, '-'), "
        "IFNULL(TIME_DELIVERED, '-'), POD_NAME, GOODS_COND) FROM inv WHERE JOB_NO = 902");
  };
  auto inWork = [](auto&& body) {
    db::Work work;
    body(work);
    ASSERT_TRUE(work.finish());
  };
  const Date today = Date::today();
  inWork([&](db::Work& w) { ASSERT_TRUE(stampFirstPickUp(w, 902, today, hm(9, 10))); });
  inWork([&](db::Work& w) { ASSERT_TRUE(stampFirstPickUp(w, 902, today, hm(9, 20))); });
  EXPECT_EQ(stamps(), "09:10:00.00|09:10:00.00|-|-||") << "the fleet keeps the first pick-up";
  inWork([&](db::Work& w) { ASSERT_TRUE(stampPickUpAtStop(w, 902, 2, today, hm(9, 30))); });
  EXPECT_EQ(stamps(), "09:30:00.00|09:10:00.00|09:30:00.00|-||") << "a stop's report sets it again";
  inWork([&](db::Work& w) { ASSERT_TRUE(stampPickUpAtStop(w, 902, 3, today, hm(9, 40))); });
  EXPECT_EQ(text("SELECT TO_TIME FROM inv_foj WHERE JOB_NO = 902 AND POSITION = 3"), "09:40:00.00");
  EXPECT_EQ(legStillOpen(902), std::optional<bool>(false));

  StopDelivery stop;
  stop.day = today;
  stop.at = hm(10, 0);
  stop.pod = "J SMITH";
  stop.goodsCond = "OK";
  bool stamped = false;
  inWork([&](db::Work& w) {
    ASSERT_TRUE(stampDeliveryAtStop(w, 902, stop));
    ASSERT_TRUE(stampDelivered(w, 902, today, hm(10, 0), stamped));
  });
  EXPECT_TRUE(stamped);
  stop.at = hm(10, 5);
  stop.pod = "A N OTHER";
  stop.goodsCond.reset();
  inWork([&](db::Work& w) {
    ASSERT_TRUE(stampDeliveryAtStop(w, 902, stop));
    ASSERT_TRUE(stampDelivered(w, 902, today, hm(10, 5), stamped));
  });
  EXPECT_FALSE(stamped) << "delivered once";
  EXPECT_EQ(stamps(), "09:30:00.00|09:10:00.00|10:05:00.00|10:00:00.00|A N OTHER|OK")
      << "no condition reported: the stored one stays";
}

// When a delivery at a stop delivers the job: a device's once no leg is left open (the
// last leg's delivery included), the fleet's at the job's own stops and never at a leg.
TEST_F(JobWriters, ADeliveryDeliversTheJobByItsRoadsRule) {
  struct Case {
    bool fleet;
    int stop;
    bool legOpen;  // the job's other leg (position 4) has no time yet
    bool delivers;
  } cases[] = {
      {false, 2, false, true}, {false, 2, true, false}, {false, 3, false, true},
      {false, 3, true, false}, {true, 2, true, true},   {true, 3, false, false},
  };
  std::uint32_t no = 910;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(++no));
    putStage(no, Stage::PickedUp);
    putLeg(no, 3, [&](auto& l) {
      l.TO_LOC = "RYDE";
      if (c.stop != 3) l.TO_TIME = hm(9, 40);
    });
    putLeg(no, 4, [&](auto& l) {
      l.TO_LOC = "HORNSBY";
      if (!c.legOpen) l.TO_TIME = hm(9, 45);
    });
    StopDelivery stop;
    stop.position = c.stop;
    stop.day = Date::today();
    stop.at = hm(10, 0);
    stop.pod = "J SMITH";
    bool delivered = !c.delivers;
    db::Work work;
    if (c.fleet) {
      dict::INV_Record stored;
      ASSERT_TRUE(lockJob(no, stored).found);
      bool taken = false;
      ASSERT_TRUE(stampFleetDelivery(work, stored, stop, taken));
      EXPECT_TRUE(taken) << "a job not yet delivered takes the fleet's delivery";
    } else {
      ASSERT_TRUE(stampDeviceDelivery(work, no, stop, delivered));
      EXPECT_EQ(delivered, c.delivers);
    }
    ASSERT_TRUE(work.finish());
    EXPECT_EQ(
        text("SELECT IFNULL(TIME_DELIVERED, '-') FROM inv WHERE JOB_NO = ?", {static_cast<long long>(no)}),
        c.delivers ? "10:00:00.00" : "-");
  }
}

}  // namespace
