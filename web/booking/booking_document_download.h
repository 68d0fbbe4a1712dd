#pragma once
// A document of a job shown in a booking form, sent as a download:
// "JobDocument?FormState=<form instance>&name=<job>_<file>". The job is the one of that
// form instance (the session's own, of its account), never a session value another tab
// may have changed; only a file the job's own listing holds (exactly "<job>_", in the
// account's document folder) is sent; the request names a file, never a folder or a path.
#include <string>

#include "platform/web/request_context.h"

namespace vok::booking {

inline constexpr const char* kDocumentPage = "JobDocument";

// The page: the file as an attachment, or "Record not found" (404).
void sendJobDocument(web::RequestContext& ctx);

// The address of the page for the document `name` of the job of form instance `formId`.
std::string jobDocumentLink(const std::string& formId, const std::string& name);

// The name a browser is given for a stored document: letters, digits, ".", "-" and "_"
// kept, anything else (quotes, separators, control characters) written "_".
std::string downloadName(const std::string& name);

}  // namespace vok::booking
