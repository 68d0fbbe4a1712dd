#pragma once
// A quote in the March company, booked as the office books one: ALPHA's job of
// 02/03/2026 on the job form, EXP, 500.00 quoted, made into a quote and given driver 11
// at 40.00. No report that counts trade, bookings, revenue or a driver's earnings may
// count it: every figure of the reports' tests stands as if it were not there.
#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "jobs/booking/windows/booking_windows.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"
#include "platform/ui/scripted_event_source.h"
#include "tests/analysis/analysis_fixture.h"

namespace vok::test {

inline constexpr std::uint32_t kMarchQuote = 101;

inline void bookMarchQuote() {
  emptyTables({"COUNTERS", "UNUSED_NUM_POOL", "SERVICE", "INV_FOJ", "INV_AUDIT", "INV_TRIGGERS", "MDTXOUT"});
  exec("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', ?)", {kMarchQuote - 1});
  exec("INSERT INTO service (SERVICE, DESCR) VALUES ('EXP', 'Express')");
  exec("UPDATE custfile SET CREDIT_LIMIT = 5000 WHERE CLIENT_CODE = 'ALPHA'");  // not on stop credit
  GLO.LOGIN_ID = "CLERK";
  ui::ScriptedEventSource s;
  ui::EventSource* before = ui::setEventSource(&s);
  s.expectWindow("Adding a Job Record")
      .type("INV:CLIENT_CODE", "ALPHA")
      .type("INV:JOB_DATE", "02/03/2026")
      .type("INV:SERVICE", "EXP")
      .press("INV:QUOTED_JOB")
      .type("INV_CHG_EXFUEL", "500.00")
      .press("QuoteButton")
      .answer("Job has been changed into a Quote.", Button::Ok)
      .press("DriverAdd")
      .expectWindow("Adding a Job Driver Line")
      .type("INVD:DRIVER_CODE", "11")
      .type("INVD:PAY_OVERRIDE", "40.00")
      .press("OK")
      .press("Calculate")
      .press("&OK")
      .answer("Save it as it is?", Button::Yes);
  GLOBALREQUEST = ui::request::Insert;
  UPDATEINVSTD();
  ui::setEventSource(before);
  GLO.LOGIN_ID.clear();
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  EXPECT_TRUE(s.finished());
  // What was booked: the quote, its charge and cost, and the driver's line.
  db::Statement st;
  ASSERT_TRUE(
      st.run("SELECT CONCAT_WS('|', i.STATUS, i.CLIENT_CODE, i.JOB_DATE, i.SERVICE, i.INV_CHG, "
             "i.INV_COST, d.DRIVER_CODE, d.JOB_REVENUE) AS JOB FROM inv i JOIN inv_driv d ON "
             "d.JOB_NO = i.JOB_NO WHERE i.JOB_NO = ?",
             {kMarchQuote}));
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(db::textOf(st, "JOB").value_or(""), "Q|ALPHA|2026-03-02|EXP|500.00|40.00|11|500.00");
  EXPECT_FALSE(st.fetch());
}

}  // namespace vok::test
