#pragma once
// The company row: the single `control` row (REC_NO 1) that holds the company's name,
// its tax rates, period dates and defaults. Every read of it goes through here, so a
// missing row reads the same everywhere: a cleared record, never the row an earlier
// read of the thread left in a buffer.
#include "dictionary/tables/control.h"
#include "platform/table/row_read.h"

namespace vok {

using CompanyRowLock = table::ReadLock;  // ForUpdate: inside the caller's transaction

// Reads the company row into `into`; not found (and `into` cleared) when there is none or
// the read failed (`failed` tells which). The thread's CONTROL buffer is left as it was.
table::RowRead readCompanyRow(dict::CONTROL_Record& into, CompanyRowLock lock = CompanyRowLock::None);

// Reads the company row into the thread's CONTROL buffer and makes it the row that
// ACCESS_CONTROL's update acts on; not found (CONTROL cleared, no row to update) when
// there is none.
table::RowRead readCompanyRow(CompanyRowLock lock = CompanyRowLock::None);

// The company row as a value; a cleared record when there is none.
dict::CONTROL_Record companyRow();

}  // namespace vok
