/*
 * Checks and fills fields of the job in INV from the client in CUSTFILE, an address in PUDELADDR
 * or sums read from the database. The client checks read CUSTFILE as it stands, so the caller must
 * have fetched the client before calling them. siteClientAccepted judges the credit limit and
 * siteClientEvent the client's status; a refusal also changes the code in INV, so the form has to
 * show it again.
 */
#include "jobs/booking/site_fields.h"

#include <algorithm>

#include "dictionary/reads/inv_detail.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/pudeladdr.h"
#include "jobs/booking/booking_messages.h"
#include "jobs/booking/booking_sql.h"
#include "jobs/booking/field_events.h"
#include "jobs/booking/job_opening.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/table/row_query.h"
#include "services/documents/inv_misc_value.h"
#include "services/settings/company_row.h"

namespace vok::booking {

namespace {

void refuseInactiveSite() {
  tell(INV.CLIENT_CODE.clip() + " is an inactive client. Please select an active client.", "Warning");
}

// Adds the three sums of `sql`'s rows (items, weight, cubic) to the job.
bool addSums(const char* sql) {
  db::Statement st;
  // A sum without GROUP BY gives one row even when nothing matches, so a job without lines still
  // fetches zeros; false means the read itself failed.
  if (!st.run(sql, {INV.JOB_NO}) || !st.fetch()) return false;
  // Held to the range of the 16-bit field: 32000 items plus 1000 gives 32767 instead of wrapping
  // to a negative count.
  INV.ITEMS = static_cast<std::int16_t>(
      std::clamp<long long>(INV.ITEMS + db::integerOf(st, "ITEMS").value_or(0), INT16_MIN, INT16_MAX));
  // Copying the field gives the SQL text a value of the same type to be read into before it is
  // added.
  auto weight = INV.WEIGHT;
  weight.fromSql(db::textOf(st, "WEIGHT").value_or("0"));
  INV.WEIGHT = INV.WEIGHT.value() + weight.value();
  auto cubic = INV.CUBIC;
  cubic.fromSql(db::textOf(st, "CUBIC").value_or("0"));
  INV.CUBIC = INV.CUBIC.value() + cubic.value();
  return true;
}

}  // namespace

bool siteClientAccepted() {
  if (CUSTFILE.CREDIT_LIMIT == 0) {
    tell("This account (" + INV.CLIENT_CODE.clip() + ") is on Stop Credit please contact Accounts.",
         "Warning");
    INV.CLIENT_CODE.clear();
    return false;
  }
  // This only warns; the client stays accepted. With a limit of 1000, 980 outstanding gives
  // exactly 1000 and no warning, while 980.01 gives one. A limit of 999999 skips the test.
  if (CUSTFILE.CREDIT_LIMIT != 999999 &&
      CUSTFILE.TOTAL_OS.value() + Decimal(20) > Decimal(static_cast<long long>(CUSTFILE.CREDIT_LIMIT)))
    tell("This account will exceed Credit Limit. Please check with Accounts before proceeding.", "Warning");
  return true;
}

bool siteClientEvent(const JobFormState& form) {
  if (INV.CLIENT_CODE.empty()) return true;
  if (form.request == Request::Insert) {
    if (!(CUSTFILE.STATUS == "A")) {
      refuseInactiveSite();
      INV.CLIENT_CODE.clear();
      return false;
    }
    INV.JOB_CLASS =
        std::string(left(CUSTFILE.CLASS.view(), 6)) + std::string(left(CUSTFILE.CLASS_2.view(), 6));
    if (INV.SERVICE.empty()) INV.SERVICE = CUSTFILE.DEFAULT_SERVICE.view();
    (void)readCompanyRow();
    // FR_LOC alone decides whether the pickup address counts as blank; the four detail lines are
    // then overwritten with it.
    if (INV.FR_LOC.empty() && CONTROL.DEFAULT_CLIENT_PICK_UP != 0) {
      INV.FR_LOC = CUSTFILE.PU_LOC.view();
      INV.FR_DET1 = CUSTFILE.NAME.view();
      INV.FR_DET2 = CUSTFILE.OP_ADDR1.view();
      INV.FR_DET3 = CUSTFILE.OP_ADDR2.view();
      INV.FR_DET4 = CUSTFILE.OP_ADDR3.view();
    }
    return true;
  }
  // A job may keep its opening client even if that client has since become inactive; only a switch
  // to another code is checked.
  if (form.request == Request::Change && !(INV.CLIENT_CODE == form.opening.job.CLIENT_CODE.view()) &&
      !(CUSTFILE.STATUS == "A")) {
    refuseInactiveSite();
    INV.CLIENT_CODE = form.opening.job.CLIENT_CODE.view();
    // CUSTFILE still holds the refused client, so the restored one is fetched to make the two
    // buffers agree again.
    fetchClient(INV.CLIENT_CODE.clip());
    return false;
  }
  return true;
}

bool fillAddressFromCode(const std::string& code, bool pickup) {
  if (!findAddress(code)) return false;
  auto& loc = pickup ? INV.FR_LOC : INV.TO_LOC;
  loc = PUDELADDR.LOC.view();
  auto lines = pickup ? std::array{&INV.FR_DET1, &INV.FR_DET2, &INV.FR_DET3, &INV.FR_DET4}
                      : std::array{&INV.TO_DET1, &INV.TO_DET2, &INV.TO_DET3, &INV.TO_DET4};
  // The same order as the target lines above, since they are copied by index.
  const std::array from{&PUDELADDR.DET1, &PUDELADDR.DET2, &PUDELADDR.DET3, &PUDELADDR.DET4};
  for (std::size_t i = 0; i < lines.size(); ++i) *lines[i] = from[i]->view();
  return true;
}

bool recountShipmentTotals() {
  if (isBilled(INV)) return true;
  // Cleared first because addSums adds to what INV holds: 3 items on shipment lines and 2 on pack
  // IDs make 5. When the first read fails the second is not tried.
  INV.ITEMS = 0;
  INV.WEIGHT = Decimal(0);
  INV.CUBIC = Decimal(0);
  return addSums(
             "SELECT COALESCE(SUM(ITEMS), 0) AS ITEMS, COALESCE(SUM(WEIGHT), 0) AS WEIGHT,"
             " COALESCE(SUM(CUBIC), 0) AS CUBIC FROM "
             "inv_detail WHERE JOB_NO = ?") &&
         addSums(
             "SELECT COALESCE(SUM(ITEMS), 0) AS ITEMS, COALESCE(SUM(WEIGHT), 0) AS WEIGHT,"
             " COALESCE(SUM(CUBIC), 0) AS CUBIC FROM "
             "inv_packid WHERE JOB_NO = ?");
}

void siteTimeDeliveredAccepted() {
  if (INV.TIME_DELIVERED.empty() || !INV.DATE_DELIVERED.empty()) return;
  // Picked up 10:00 and delivered 14:00 gives the job date; picked up 22:00 and delivered 02:00
  // gives the day after, as do two equal times.
  INV.DATE_DELIVERED = INV.TIME_PICKED_UP < INV.TIME_DELIVERED ? INV.JOB_DATE : INV.JOB_DATE + 1;
}

std::string requestedTrucksLine(std::uint32_t jobNo) {
  const std::string trucks = clip(left(GET_INV_MISC_VALUE(jobNo, "QDEX", "ReqNumberTrucks"), 3));
  return trucks.empty() ? std::string() : "Requested Number of Trucks: " + trucks;
}

std::uint8_t nextShipmentLinePosition(std::uint32_t jobNo) {
  dict::INV_DETAIL_Record last;  // cleared (position 0) when the job has no shipment line
  (void)table::Rows<dict::INV_DETAIL_Record>()
      .where(table::eq(&dict::INV_DETAIL_Record::JOB_NO, jobNo))
      .orderBy(&dict::INV_DETAIL_Record::POSITION, table::Descending)
      .first(last);
  const long long highest = last.POSITION;
  // The cap keeps 255 + 1 from wrapping to 0 in the one-byte result.
  return static_cast<std::uint8_t>(std::min<long long>(highest + 1, 255));
}

}  // namespace vok::booking
