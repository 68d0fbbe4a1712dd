/*
 * Moves one job's amounts between client rows in up to two passes. The first reads the saved job's
 * client, adds the new amounts and, when the client is unchanged, takes the old ones off in the
 * same update. The second takes them off the former client, or off the same one when the job has
 * left accounts. Totals are changed in memory and written back whole, so the row lock taken by the
 * read must last until the write.
 */
#include "jobs/booking/client_totals.h"

#include <optional>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "jobs/booking/booking_sql.h"

namespace vok::booking {

namespace {

struct Totals {
  Dec<9, 2> totalOs, currOs, ytdSales, currSales;
  Date lastSale;
};

// nullopt on a failed statement; found=false when the client has no row.
std::optional<Totals> readTotals(const std::string& code, bool& found) {
  found = false;
  const dict::CUSTFILE_Record kept = CUSTFILE;
  std::optional<Totals> t;
  if (ACCESS_CUSTFILE.sendSql("SELECT * FROM custfile WHERE CLIENT_CODE = ? FOR UPDATE", {code}) == 0) {
    t = Totals{};
    if (ACCESS_CUSTFILE.nextRow() == 0) {
      found = true;
      *t = {CUSTFILE.TOTAL_OS, CUSTFILE.CURR_OS, CUSTFILE.YTD_SALES, CUSTFILE.CURR_SALES, CUSTFILE.LAST_SALE};
    } else if (ACCESS_CUSTFILE.errorCode() != table::errcode::NoMoreRows) {
      // Only NoMoreRows means the client is absent, which returns zero totals with `found` false;
      // another code is a failed read.
      t.reset();
    }
  }
  CUSTFILE = kept;
  return t;
}

// With a charge of 100.00, GST of 10.00 and sign -1 the two outstanding totals fall by 110.00 and
// the two sales totals by 100.00.
void add(Totals& t, const dict::INV_Record& job, int sign) {
  const Decimal withGst = (job.INV_CHG.value() + job.GST_AMT.value()) * Decimal(sign);
  const Decimal sales = job.INV_CHG.value() * Decimal(sign);
  t.totalOs += withGst;
  t.currOs += withGst;
  t.ytdSales += sales;
  t.currSales += sales;
}

bool inAccounts(const dict::INV_Record& job) { return job.STATUS == "A"; }
bool owes(const dict::INV_Record& job) { return inAccounts(job) && job.CASH_JOB == 0; }

}  // namespace

bool moveClientTotals(const dict::INV_Record& stored, const dict::INV_Record& saved) {
  bool found = false;
  const bool sameClient = saved.CLIENT_CODE == stored.CLIENT_CODE;
  if (inAccounts(saved)) {
    auto current = readTotals(saved.CLIENT_CODE.clip(), found);
    if (!current) return false;
    if (found) {
      // For an unchanged client, 100.00 stored and 120.00 saved, both owing and without GST, leave
      // the four totals 20.00 higher.
      if (owes(saved)) add(*current, saved, 1);
      if (sameClient && owes(stored)) add(*current, stored, -1);
      // The date moves forward only, and for a cash job too, although that job adds no amounts.
      if (saved.JOB_DATE > current->lastSale) current->lastSale = saved.JOB_DATE;
      if (!runSql(
              "UPDATE custfile SET TOTAL_OS = ?, CURR_OS = ?, YTD_SALES = ?, CURR_SALES = ?, LAST_SALE = ?"
              " WHERE CLIENT_CODE = ?",
              {current->totalOs.toSql(), current->currOs.toSql(), current->ytdSales.toSql(),
               current->currSales.toSql(), db::Param::textOrNull(current->lastSale.toSql()),
               saved.CLIENT_CODE.clip()}))
        return false;
    }
  }
  // What the stored job owed comes off its client unless it was already taken off above.
  if (owes(stored) && !(inAccounts(saved) && sameClient)) {
    auto previous = readTotals(stored.CLIENT_CODE.clip(), found);
    if (!previous) return false;
    if (found) {
      add(*previous, stored, -1);
      if (!runSql("UPDATE custfile SET TOTAL_OS = ?, CURR_OS = ?, YTD_SALES = ?, CURR_SALES = ? WHERE "
                  "CLIENT_CODE = ?",
                  {previous->totalOs.toSql(), previous->currOs.toSql(), previous->ytdSales.toSql(),
                   previous->currSales.toSql(), stored.CLIENT_CODE.clip()}))
        return false;
    }
  }
  return true;
}

}  // namespace vok::booking
