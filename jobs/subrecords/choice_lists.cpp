#include "jobs/subrecords/choice_lists.h"

#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"

namespace vok::jobs {

std::vector<std::string> containerTypes() {
  std::vector<std::string> out;
  db::Statement st;
  if (!st.run("SELECT `TYPE` FROM container_type ORDER BY `TYPE`")) return out;
  while (st.fetch()) out.push_back(clip(db::textOf(st, "TYPE").value_or("")));
  return out;
}

std::vector<ReasonCode> reasonCodes() {
  std::vector<ReasonCode> out;
  db::Statement st;
  if (!st.run("SELECT REASON_CODE, DESCRIPTION FROM reason_codes ORDER BY REASON_CODE")) return out;
  while (st.fetch())
    out.push_back(
        {clip(db::textOf(st, "REASON_CODE").value_or("")), clip(db::textOf(st, "DESCRIPTION").value_or(""))});
  return out;
}

}  // namespace vok::jobs
