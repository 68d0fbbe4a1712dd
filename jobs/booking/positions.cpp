/*
 * Finds the number for a new leg or extra-charge line by reading the job's highest-numbered row
 * and adding a step. Both finders sort the job's rows descending, take the first and hand its
 * number to nextNumber, which does the range check. Nothing is written or reserved here, so two
 * calls made before the new row is stored give the same number.
 */
#include "jobs/booking/positions.h"

#include <limits>
#include <string>

#include "dictionary/reads/inv_addc.h"
#include "dictionary/reads/inv_foj.h"
#include "jobs/booking/booking_messages.h"
#include "platform/table/row_query.h"

namespace vok::booking {

std::optional<std::uint32_t> nextNumber(long long highest, std::uint32_t step, std::uint32_t limit) {
  // The sum is made in 64 bits, so it can pass the limit and be refused before the cast narrows
  // it.
  const long long next = (highest < 0 ? 0 : highest) + step;
  if (next > limit) return std::nullopt;
  return static_cast<std::uint32_t>(next);
}

std::optional<std::uint8_t> nextLegPosition(std::uint32_t jobNo) {
  dict::INV_FOJ_Record last;  // cleared (position 0) when the job has no leg
  (void)table::Rows<dict::INV_FOJ_Record>()
      .where(table::eq(&dict::INV_FOJ_Record::JOB_NO, jobNo))
      .orderBy(&dict::INV_FOJ_Record::POSITION, table::Descending)
      .first(last);
  const long long highest = last.POSITION;
  // A highest position of 245 gives 255, the last that fits; 246 would give 256 and is refused,
  // even when lower numbers are free.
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
  dict::INV_ADDC_Record last;  // cleared (line 0) when the job has no charge line
  (void)table::Rows<dict::INV_ADDC_Record>()
      .where(table::eq(&dict::INV_ADDC_Record::JOB_NO, jobNo))
      .orderBy(&dict::INV_ADDC_Record::LINE_NO, table::Descending)
      .first(last);
  const long long highest = last.LINE_NO;
  const auto next = nextNumber(highest, 5, std::numeric_limits<std::uint32_t>::max());
  if (!next) {
    tell("No further charge line can be added: the highest line number is " + std::to_string(highest) + ".",
         "Warning");
  }
  return next;
}

}  // namespace vok::booking
