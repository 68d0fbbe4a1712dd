#pragma once
// Small SQL helpers of the job form: a single number from a statement, the legs of a job,
// a statement that changes rows. Every value goes in as a bound parameter.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "platform/db/param.h"

namespace vok::booking {

// The first column of the first row as a number; nullopt when the statement failed.
// A statement without a row, or a NULL, gives 0 (MAX over no rows).
std::optional<long long> numberOf(std::string_view sql, const std::vector<db::Param>& params);

// True when the statement ran.
bool runSql(std::string_view sql, const std::vector<db::Param>& params);

// The job's legs in POSITION order (empty when none or the read failed).
std::vector<dict::INV_FOJ_Record> readLegs(std::uint32_t jobNo);

// The job's driver lines in driver and truck order (empty when none or the read failed).
std::vector<dict::INV_DRIV_Record> readDriverLines(std::uint32_t jobNo);

// Reads the job row into `row` and holds it (FOR UPDATE) until the caller's transaction
// ends. Missing when there is no such job, Failed when the statement failed.
enum class JobRead { Found, Missing, Failed };
JobRead lockJobRow(std::uint32_t jobNo, dict::INV_Record& row);

// The sum of waiting times as one duration (each time holds its length plus one).
Time sumDurations(std::initializer_list<Time> times);
Time legWaitingSum(const std::vector<dict::INV_FOJ_Record>& legs);

}  // namespace vok::booking
