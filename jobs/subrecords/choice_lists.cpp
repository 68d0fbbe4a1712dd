/*
 * Reads two lookup tables whole, with a fresh query on each call, and returns their clipped texts
 * as plain strings that outlive the query.
 */
#include "jobs/subrecords/choice_lists.h"

#include "dictionary/reads/container_type.h"
#include "dictionary/reads/reason_codes.h"
#include "platform/base/text_util.h"
#include "platform/table/row_query.h"

namespace vok::jobs {

std::vector<std::string> containerTypes() {
  std::vector<std::string> out;
  table::Rows<dict::CONTAINER_TYPE_Record> rows;
  rows.orderBy(&dict::CONTAINER_TYPE_Record::TYPE);
  for (dict::CONTAINER_TYPE_Record r; rows.next(r);) out.push_back(r.TYPE.clip());
  return out;
}

std::vector<ReasonCode> reasonCodes() {
  std::vector<ReasonCode> out;
  table::Rows<dict::REASON_CODES_Record> rows;
  rows.orderBy(&dict::REASON_CODES_Record::REASON_CODE);
  // One record is refilled on each pass, so both texts go into the entry before the next row is
  // read.
  for (dict::REASON_CODES_Record r; rows.next(r);)
    out.push_back({r.REASON_CODE.clip(), r.DESCRIPTION.clip()});
  return out;
}

}  // namespace vok::jobs
