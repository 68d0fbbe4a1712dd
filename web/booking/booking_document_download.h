#pragma once
// A document of the session's job, sent as a download: "JobDocument?name=<job>_<file>".
// Only a file the job's own listing holds (exactly "<job>_", in the account's document
// folder) is sent; the request names a file, never a folder or a path.
#include <string>

#include "platform/web/request_context.h"

namespace vok::booking {

inline constexpr const char* kDocumentPage = "JobDocument";

// The page: the file as an attachment, or "Record not found" (404).
void sendJobDocument(web::RequestContext& ctx);

// The address of the page for the document `name`.
std::string jobDocumentLink(const std::string& name);

// The name a browser is given for a stored document: letters, digits, ".", "-" and "_"
// kept, anything else (quotes, separators, control characters) written "_".
std::string downloadName(const std::string& name);

}  // namespace vok::booking
