#include "services/settings/company_row.h"

#include "dictionary/reads/control.h"

namespace vok {

namespace {
constexpr int kCompanyRowNo = 1;
}

table::RowRead readCompanyRow(dict::CONTROL_Record& into, CompanyRowLock lock) {
  return dict::readRow(into, kCompanyRowNo, lock);
}

table::RowRead readCompanyRow(CompanyRowLock lock) {
  return readCompanyRow(CONTROL, lock);  // the row an update of ACCESS_CONTROL writes
}

dict::CONTROL_Record companyRow() {
  dict::CONTROL_Record row;
  (void)readCompanyRow(row);  // a missing row is the cleared record
  return row;
}

}  // namespace vok
