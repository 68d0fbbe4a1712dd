#include "jobs/booking/client_totals.h"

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
      t.reset();
    }
  }
  CUSTFILE = kept;
  return t;
}

void add(Totals& t, const Decimal& charge, const Decimal& gst, int sign) {
  const Decimal withGst = (charge + gst) * Decimal(sign);
  const Decimal sales = charge * Decimal(sign);
  t.totalOs += withGst;
  t.currOs += withGst;
  t.ytdSales += sales;
  t.currSales += sales;
}

}  // namespace

bool moveClientTotals(const dict::INV_Record& opening, const dict::INV_Record& now) {
  const bool openingOnAccount = opening.CASH_JOB == 0;
  bool found = false;
  auto current = readTotals(now.CLIENT_CODE.clip(), found);
  if (!current) return false;
  if (found) {
    if (now.CASH_JOB == 0) add(*current, now.INV_CHG, now.GST_AMT, 1);
    if (now.CLIENT_CODE == opening.CLIENT_CODE && openingOnAccount)
      add(*current, opening.INV_CHG, opening.GST_AMT, -1);
    if (now.JOB_DATE > current->lastSale) current->lastSale = now.JOB_DATE;
    if (!runSql("UPDATE custfile SET TOTAL_OS = ?, CURR_OS = ?, YTD_SALES = ?, CURR_SALES = ?, LAST_SALE = ?"
                " WHERE CLIENT_CODE = ?",
                {current->totalOs.toSql(), current->currOs.toSql(), current->ytdSales.toSql(),
                 current->currSales.toSql(), db::Param::textOrNull(current->lastSale.toSql()),
                 now.CLIENT_CODE.clip()}))
      return false;
  }
  if (!(now.CLIENT_CODE == opening.CLIENT_CODE) && openingOnAccount) {
    auto previous = readTotals(opening.CLIENT_CODE.clip(), found);
    if (!previous) return false;
    if (found) {
      add(*previous, opening.INV_CHG, opening.GST_AMT, -1);
      if (!runSql("UPDATE custfile SET TOTAL_OS = ?, CURR_OS = ?, YTD_SALES = ?, CURR_SALES = ? WHERE "
                  "CLIENT_CODE = ?",
                  {previous->totalOs.toSql(), previous->currOs.toSql(), previous->ytdSales.toSql(),
                   previous->currSales.toSql(), opening.CLIENT_CODE.clip()}))
        return false;
    }
  }
  return true;
}

}  // namespace vok::booking
