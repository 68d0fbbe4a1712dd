#include "jobs/booking/positions.h"

#include <limits>
#include <string>

#include "jobs/booking/booking_messages.h"
#include "jobs/booking/booking_sql.h"

namespace vok::booking {

std::optional<std::uint32_t> nextNumber(long long highest, std::uint32_t step, std::uint32_t limit) {
  const long long next = (highest < 0 ? 0 : highest) + step;
  if (next > limit) return std::nullopt;
  return static_cast<std::uint32_t>(next);
}

std::optional<std::uint8_t> nextLegPosition(std::uint32_t jobNo) {
  const long long highest =
      numberOf("SELECT MAX(POSITION) FROM inv_foj WHERE JOB_NO = ?", {jobNo}).value_or(0);
  const auto next = nextNumber(highest, 10, std::numeric_limits<std::uint8_t>::max());
  if (!next) {
    tell("No further leg can be added: the highest leg position is " + std::to_string(highest) +
             " and positions go up to 255. Renumber the legs first.",
         "Warning");
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(*next);
}

std::optional<std::uint32_t> nextChargeLine(std::uint32_t jobNo) {
  const long long highest =
      numberOf("SELECT LINE_NO FROM inv_addc WHERE JOB_NO = ? ORDER BY LINE_NO DESC LIMIT 1", {jobNo})
          .value_or(0);
  const auto next = nextNumber(highest, 5, std::numeric_limits<std::uint32_t>::max());
  if (!next) {
    tell("No further charge line can be added: the highest line number is " + std::to_string(highest) + ".",
         "Warning");
  }
  return next;
}

}  // namespace vok::booking
