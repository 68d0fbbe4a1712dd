#pragma once
// The output choices of a report's criteria window: "Create PDF File", "Preview Report",
// "Print Report" (left out with `withPrint` false) and "PDF File Name", bound to the
// output the window hands its report.
#include "platform/report/report_output.h"
#include "platform/ui/window.h"

namespace vok::report {

void declareOutputChoices(ui::Window& w, ReportOutput& output, bool withPrint = true);

}  // namespace vok::report
