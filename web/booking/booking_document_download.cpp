#include "web/booking/booking_document_download.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/web/form_instance.h"
#include "platform/web/html.h"
#include "web/booking/booking_documents.h"
#include "web/booking/job_lines.h"

namespace vok::booking {

namespace {

void documentNotFound(web::RequestContext& ctx) {
  ctx.body.clear();
  ctx.status = 404;
  ctx.contentType = "text/plain; charset=utf-8";
  ctx.text("Record not found");
}

}  // namespace

std::string downloadName(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) && u < 0x80) && c != '.' && c != '-' && c != '_') c = '_';
  }
  return out;
}

std::string jobDocumentLink(const std::string& formId, const std::string& name) {
  return std::string(kDocumentPage) + "?" + web::kFormStateName + "=" + web::urlEncode(formId) +
         "&name=" + web::urlEncode(name);
}

void sendJobDocument(web::RequestContext& ctx) {
  if (!ctx.loggedIn()) return documentNotFound(ctx);
  // The job of the form instance the link was drawn in, of the session's account.
  const auto job = formJob(ctx, ctx.value(web::kFormStateName));
  const auto folder = sessionDocumentFolder(ctx);
  const std::string name = ctx.value("name");
  if (!job || !folder || name.empty()) return documentNotFound(ctx);
  // The name must be one the job's own listing gives: a folder part, "..", another
  // job's prefix or a file that is not there is never opened.
  const auto listed = jobDocuments(*folder, *job);
  if (std::find(listed.begin(), listed.end(), name) == listed.end()) return documentNotFound(ctx);
  std::ifstream in(std::filesystem::path(*folder) / name, std::ios::binary);
  if (!in) return documentNotFound(ctx);
  ctx.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return documentNotFound(ctx);
  // Sent as bytes to save, never as a page of the portal (an uploaded page or script
  // must not run here).
  ctx.contentType = "application/octet-stream";
  ctx.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + downloadName(name) + "\"");
}

}  // namespace vok::booking
