#pragma once
// The site edition's boards and lists on four jobs of today and yesterday, two branches
// and one despatched job, with the operator working for branch MEL.
#include <cstdint>

#include "dictionary/library/glo.h"
#include "tests/jobs_despatch/despatch_booking_fixture.h"

namespace vok::test {

class SiteJobsTest : public ScriptedBookingTest {
 protected:
  void SetUp() override {
    ScriptedBookingTest::SetUp();
    emptyTables({"INV_DRIV", "DRIVFILE", "DRIVLOG"});
    GLO.SYSTEM_VERSION = "ZENTA";
    GLO.LOGIN_BRANCH = "MEL";
    GLO.MDT_SYSTEM = "N";
    const Date today = Date::today();
    put(1, today, "Import", "", false);
    put(2, today, "Export", "", true);      // despatched, not delivered
    put(3, today, "Import", "SYD", false);  // another branch's
    put(4, today - 1, "Import", "MEL", false);
  }
  void TearDown() override {
    GLO.SYSTEM_VERSION.clear();
    GLO.LOGIN_BRANCH.clear();
    ScriptedBookingTest::TearDown();
  }
  void put(std::uint32_t no, Date date, const char* jobClass, const char* branch, bool despatched) {
    putJob(no, [&](dict::INV_Record& j) {
      j.JOB_DATE = date;
      j.JOB_SOURCE = jobClass;
      j.BRANCH = branch;
      j.TIME_READY = hm(8, 0);
      j.XREF_JOB_NO = "AE" + std::to_string(no);
      if (despatched) {
        j.DATE_DESPATCHED = date;
        j.TIME_DESPATCHED = hm(9, 0);
      }
    });
  }
};

}  // namespace vok::test
