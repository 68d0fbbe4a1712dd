#pragma once
// The rows a client charge looks up, read for the whole job in a few statements instead
// of one statement per look-up: the company with the edition, the client and the job's
// service and branch; then for every leg at once its places and distance, the
// candidate rates of every fall-back step (with their weight breaks), the client's cubic
// factor, the service row, the client's service discount and fixed price. The look-ups
// take their rows from here, and a read that fails leaves them to their own statements.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/tables/branches.h"
#include "dictionary/tables/config.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custcubconv.h"
#include "dictionary/tables/custdisc.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custrates.h"
#include "dictionary/tables/distfile.h"
#include "dictionary/tables/inv_addc.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/rates_wbreak.h"
#include "dictionary/tables/service.h"
#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::services {

// The job's own rows, for the job in the INV buffer (missing rows stay empty).
struct JobContext {
  std::optional<dict::CONTROL_Record> control;
  std::optional<dict::CUSTFILE_Record> client;
  std::optional<dict::SERVICE_Record> service;
  std::optional<dict::BRANCHES_Record> branch;  // looked for only when the job names one
  std::optional<dict::CONFIG_Record> edition;   // the option "System Version"
  std::int16_t longestDimension = 0;            // of the job's INV_DIM rows
};
bool readJobContext(JobContext& context);

// The job's extra legs (by POSITION) and extra charges (by LINE_NO) in one statement.
bool readLegsAndCharges(std::uint32_t jobNo, std::vector<dict::INV_FOJ_Record>& legs,
                        std::vector<dict::INV_ADDC_Record>& charges);

// A rate that some fall-back step of the leg asks for, with the conditions it meets as
// the database compares them.
struct RateCandidate {
  dict::RATES_Record rate;
  bool code[3] = {};  // RATE_CODE equals the client's first, second, third code
  bool blankCode = false;
  bool fromLoc = false;  // FR_LOC equals the leg's from location
  bool blankFrom = false;
  bool toLoc = false;
  bool blankTo = false;
  std::vector<dict::RATES_WBREAK_Record> breaks;  // ascending TO_WEIGHT
};

// The inputs of one leg (texts without trailing blanks).
struct LegInputs {
  std::string service;
  std::string fromLoc;
  std::string toLoc;
  std::int32_t items = 0;
  std::int32_t waitTime = 0;  // hundredths of a second
  std::int32_t hireTime = 0;
  vok::Dec<7, 1> weight;
  vok::Dec<7, 3> cubic;
};

// The rows of one leg's look-ups.
struct LegRows {
  std::vector<RateCandidate> rates;  // ascending VALID_TO_KM, VALID_TO_LENGTH
  std::optional<dict::CUSTCUBCONV_Record> clientFactor;
  std::optional<dict::SERVICE_Record> service;
  std::optional<dict::CUSTDISC_Record> discount;
  std::optional<dict::CUSTRATES_Record> fixedPrice;
  // The leg's places as the database matched them (name, grid number), and the distance
  // rows stored between their grids either way round.
  std::optional<std::pair<std::string, std::uint32_t>> fromPlace;
  std::optional<std::pair<std::string, std::uint32_t>> toPlace;
  std::optional<dict::DISTFILE_Record> forward;
  std::optional<dict::DISTFILE_Record> backward;
  // As legDistance (charge_run.h) answers it, leaving the DISTFILE buffer the same way.
  std::int16_t km(std::string_view fromLoc, std::string_view toLoc) const;
  // The weight breaks of the rate of this REC_ID (none for a rate not read here).
  const std::vector<dict::RATES_WBREAK_Record>& breaksOf(std::uint32_t recId) const;
};
// The rows of every leg's look-ups in one statement, in the order of `legs`, for the
// rate date, the client in CUSTFILE and the job's client code in INV. The cubic factor
// and the service row are read only when some leg has a cubic size.
bool readLegRows(std::vector<LegRows>& rows, const std::vector<LegInputs>& legs, const vok::Date& rateDate);

}  // namespace vok::services
