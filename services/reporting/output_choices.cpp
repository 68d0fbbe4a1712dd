/*
 * Puts a report's output choices on its criteria window, bound to the fields of the caller's
 * ReportOutput.
 */
#include "services/reporting/output_choices.h"

#include "platform/ui/binding.h"
#include "platform/ui/patterns/criteria_fields.h"

namespace vok::report {

void declareOutputChoices(ui::Window& w, ReportOutput& output, bool withPrint) {
  using ui::Binding;
  w.check("CREATE_PDF", "Create PDF File", Binding::local(output.createPdf), "1", "0");
  w.check("PREVIEW", "Preview Report", Binding::local(output.preview), "1", "0");
  // With the box left out, output.print keeps whatever value the caller gave it.
  if (withPrint) w.check("PRINT_IT", "Print Report", Binding::local(output.print), "1", "0");
  ui::CriteriaFields(w).entry(
      {"PdfNamePrompt", "PDF File Name", "PDF_FILENAME", Binding::local(output.fileName), ""});
}

}  // namespace vok::report
