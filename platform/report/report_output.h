#pragma once
// Where one report run sends its pages: the preview, the printer, a PDF file (with its
// folder, name and document properties) and whether the written PDF is e-mailed. The
// criteria window owns one and hands it to the run by value, so nothing one run chose
// reaches the next. The flags are numbers (1 on, 0 off) because check boxes bind them.
#include <cstdint>

#include "platform/base/fixed_text.h"

namespace vok::report {

struct ReportOutput {
  std::uint8_t preview = 0, print = 0, createPdf = 0, emailPdf = 0;
  ZText<200> folder;
  ZText<255> fileName, title, subject;
  ZText<40> author, creator;

  // The usual start of a criteria window: a preview that prints when confirmed, no PDF.
  static ReportOutput previewThenPrint() {
    ReportOutput o;
    o.preview = 1;
    o.print = 1;
    return o;
  }
};

}  // namespace vok::report
