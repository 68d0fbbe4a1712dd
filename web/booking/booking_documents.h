#pragma once
// A booking's documents: files in the account's document folder named by the job number,
// "_" and the file's own name. The folder stored with the client is a Windows-style path
// of the office's network; the setting "Portal Document Folders" maps its roots to
// folders of this machine ("X:\Docs=/srv/docs;\\server\share=/mnt/share"). A folder that
// maps to nothing, or lies inside the portal's served web folder, is no folder at all.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/request_context.h"

namespace vok::booking {

// The folder of this machine that the stored folder names; nullopt when there is none.
std::optional<std::string> localDocumentFolder(const std::string& stored, const std::string& webFolder);
// The session account's folder (its "DocumentPath"), mapped.
std::optional<std::string> sessionDocumentFolder(const web::RequestContext& ctx);

// The name an uploaded file is stored under: "<job>_<name>", or nullopt when the name is
// no plain file name (empty, ".", "..", a folder part, a control character, too long).
std::optional<std::string> jobDocumentName(std::uint32_t job, const std::string& browserName);

// The upload step: the full name under which the file the browser sent as `fileName` for
// job `job` is written (the account's document folder and the job document name); nullopt
// when the session has no folder or the name cannot be used.
std::optional<std::string> renameFile(const web::RequestContext& ctx, std::uint32_t job,
                                      const std::string& fileName);

// What is wrong with the request's files for job `job` (too large, a bad name, no folder);
// empty when every one may be stored.
std::string uploadProblem(const web::RequestContext& ctx, std::uint32_t job);
// Stores the request's files into the folder. A document of the same name is never
// replaced: the file is stored under the first free name "<name> (2).<ext>", "(3)", ...
// What the clerk is told: the problem when a file could not be written, the new name of
// each file stored under another, else empty.
std::string storeUploads(const web::RequestContext& ctx, std::uint32_t job);

// The names of the job's documents (exactly "<job>_..."), in name order.
std::vector<std::string> jobDocuments(const std::string& folder, std::uint32_t job);
// Removes the job's documents from the folder.
void removeJobDocuments(const std::string& folder, std::uint32_t job);

}  // namespace vok::booking
