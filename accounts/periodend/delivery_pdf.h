#pragma once
// The delivery PDF: the proof-of-delivery document of one job (its details, pick-up and
// delivery, each extra leg, the delivery signatures and the company logo), written
// straight to a PDF file. It runs headless: no window, no message; what goes wrong is
// returned and written to the error log (stderr of the service that calls it), so the
// job-event service never waits on anyone.
#include <cstdint>
#include <string>

#include "platform/report/report_output.h"

namespace vok::periodend {

struct DeliveryPdfResult {
  bool written = false;
  std::string path;   // the file written
  std::string error;  // why not
};

struct DeliveryPdfOptions {
  std::string logo;      // image file of the logo; blank: the "Job Milestone Default Logo" setting
  std::string fileName;  // blank: "DELIVERY_<yyyymmddhhmmss>_<job>.pdf"
  std::string title = "POD", subject = "POD", author = "VOK", creator = "VOK";
};

// Writes job `jobNo`'s document into `folder` (made when missing). A job that does not
// exist writes nothing.
DeliveryPdfResult writeDeliveryPdf(std::uint32_t jobNo, const std::string& folder,
                                   const DeliveryPdfOptions& options = {});

}  // namespace vok::periodend

// The exported procedure the job-event service calls: the file is `output`'s file name (a
// name without a folder goes into its folder), with its title, subject, author and
// creator.
void CREATEDELIVERYPDF(std::uint32_t jobNo, const std::string& logo, const vok::report::ReportOutput& output);
