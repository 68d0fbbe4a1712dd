// The client's rate for one leg: sixteen look-ups from the client's own rate between
// exactly these locations to the general rate between any locations. Each step takes its
// rows from those read for the whole job (job_reads.h), or sends its own statement.
#include <array>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/service.h"
#include "services/pricing/charge_run.h"
#include "services/pricing/job_reads.h"
#include "services/pricing/sql_rows.h"

namespace vok::services {

namespace {

enum class Code { First, Second, Third, Blank };

struct Step {
  Code code;
  bool fromLoc;  // false: blank location
  bool toLoc;
};

// Within one location pattern the client's three codes are tried before the pattern is
// widened; the blank code only after every pattern failed for the client's codes.
constexpr std::array<Step, 16> kSteps{{
    {Code::First, true, true},
    {Code::Second, true, true},
    {Code::Third, true, true},
    {Code::First, true, false},
    {Code::Second, true, false},
    {Code::Third, true, false},
    {Code::First, false, true},
    {Code::Second, false, true},
    {Code::Third, false, true},
    {Code::First, false, false},
    {Code::Second, false, false},
    {Code::Third, false, false},
    {Code::Blank, true, true},
    {Code::Blank, true, false},
    {Code::Blank, false, true},
    {Code::Blank, false, false},
}};

bool fits(const vok::dict::RATES_Record& r, const ChargeRun& run) {
  if (!run.rules.lengthLimits) {
    return (r.VALID_FROM_KM == 0 && r.VALID_TO_KM == 0) ||
           (run.legKm >= r.VALID_FROM_KM && run.legKm <= r.VALID_TO_KM);
  }
  if (r.VALID_FROM_KM == 0 && r.VALID_TO_KM == 0 && r.VALID_TO_LENGTH == 0) return true;
  return run.legKm >= r.VALID_FROM_KM && run.legKm <= r.VALID_TO_KM &&
         (r.VALID_TO_LENGTH == 0 || run.longestDimension <= r.VALID_TO_LENGTH);
}

// Whether the row read for the whole look-up is one that this step's statement returns.
bool askedBy(const RateCandidate& c, const Step& step) {
  const bool code = step.code == Code::Blank ? c.blankCode : c.code[static_cast<std::size_t>(step.code)];
  return code && (step.fromLoc ? c.fromLoc : c.blankFrom) && (step.toLoc ? c.toLoc : c.blankTo);
}

// The step's rows in the order of its statement: from the rows read for the leg, or by
// its own statement.
std::vector<const vok::dict::RATES_Record*> stepRows(const Step& step, const std::string& code,
                                                     const ChargeRun& run,
                                                     std::vector<vok::dict::RATES_Record>& read) {
  std::vector<const vok::dict::RATES_Record*> rows;
  if (run.rows) {
    for (const auto& c : run.rows->rates)
      if (askedBy(c, step)) rows.push_back(&c.rate);
    return rows;
  }
  read = readAll(ACCESS_RATES, RATES,
                 "SELECT * FROM rates WHERE RATE_DATE = ? AND SERVICE = ? AND RATE_CODE = ?"
                 " AND FR_LOC = ? AND TO_LOC = ? ORDER BY VALID_TO_KM, VALID_TO_LENGTH",
                 {run.rateDate.toSql(), run.service, code, step.fromLoc ? run.fromLoc : std::string(),
                  step.toLoc ? run.toLoc : std::string()});
  for (const auto& row : read) rows.push_back(&row);
  return rows;
}

}  // namespace

void FindClientRate(ChargeRun& run) {
  run.noRate = true;
  const std::array<std::string, 3> codes{CUSTFILE.RATE_CODE.clip(), CUSTFILE.RATE_CODE2.clip(),
                                         CUSTFILE.RATE_CODE3.clip()};
  for (const Step& step : kSteps) {
    std::string code;
    if (step.code != Code::Blank) {
      code = codes[static_cast<std::size_t>(step.code)];
      if (step.code != Code::First && code.empty()) continue;
    }
    std::vector<vok::dict::RATES_Record> read;
    for (const auto* row : stepRows(step, code, run, read)) {
      if (fits(*row, run)) {
        RATES = *row;
        run.noRate = false;
        break;
      }
    }
    if (!run.noRate) break;
  }

  run.discountPercent = 0;
  if (run.noRate) {
    RATES = vok::dict::RATES_Record{};
    return;
  }
  // The row was found by a case-blind match, so its code is compared the same way.
  if (sameName(RATES.RATE_CODE.view(), CUSTFILE.RATE_CODE.view())) {
    run.discountPercent = CUSTFILE.JOB_DISC;
  } else if (sameName(RATES.RATE_CODE.view(), CUSTFILE.RATE_CODE2.view())) {
    run.discountPercent = CUSTFILE.JOB_DISC2;
  } else if (sameName(RATES.RATE_CODE.view(), CUSTFILE.RATE_CODE3.view())) {
    run.discountPercent = CUSTFILE.JOB_DISC3;
  }
}

}  // namespace vok::services
