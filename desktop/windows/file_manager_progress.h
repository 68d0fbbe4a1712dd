#pragma once
// The file maintenance window's run over the tagged tables: the progress window
// ("Progress...") takes one table per tick, shows the table, the action and the
// percentage, and puts each table's record count into its row; "&Cancel" stops after
// the current table. The steps below are the actions on one table.
#include <functional>
#include <string>
#include <vector>

#include "desktop/windows/file_manager_actions.h"

namespace vok::desktop::files {

enum class StepResult { Next, Stop };

StepResult info(TableRow& r);     // the record count ("missing" for a table not there)
StepResult create(TableRow& r);   // a missing table is created, then counted
StepResult pack(TableRow& r);     // needs every other user out; a failure stops the run
StepResult release(TableRow& r);  // the server holds no records: only counts
StepResult fix(TableRow& r);      // the server checks the table; problems are shown

}  // namespace vok::desktop::files

namespace vok::desktop {

// Runs `step` on each of `tagged` in order; false when cancelled or stopped.
bool fileProgress(const std::string& action, const std::vector<files::TableRow*>& tagged,
                  const std::function<files::StepResult(files::TableRow&)>& step);

}  // namespace vok::desktop
