/*
 * Maps the document folder stored with an account to a folder of this machine, and checks, names,
 * writes, lists and removes the job files in it. sessionDocumentFolder passes the session's path
 * through localDocumentFolder, and renameFile joins the result with the name from jobDocumentName.
 * storeUploads lets uploadProblem judge the whole request before it writes a first file. The job
 * number and underscore from jobPrefix are the only link between a file and its job, so naming and
 * listing must both keep using it.
 */
#include "web/booking/booking_documents.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/web/html.h"
#include "services/settings/settings_access.h"

namespace vok::booking {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderMapSetting = "Portal Document Folders";
constexpr std::size_t kLongestDocumentName = 200;

std::string slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string trimmed(std::string_view text) {
  std::string_view t = web::clipRight(text);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return std::string(t);
}

// True when `inner` is `outer` or lies below it (links and ".." resolved).
bool within(const fs::path& inner, const fs::path& outer) {
  std::error_code e1, e2;
  // weakly_canonical also accepts a path whose last part does not exist yet, which renameFile
  // needs: it asks about a file still to be written.
  const fs::path a = fs::weakly_canonical(inner, e1);
  const fs::path b = fs::weakly_canonical(outer, e2);
  if (e1 || e2) return true;  // what cannot be resolved is not trusted
  auto ai = a.begin();
  // Compared part by part, not as text, so "/srv/web2" does not count as below "/srv/web".
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) continue;
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

// "10 MB", or the bytes when below a megabyte.
std::string sizeText(long long bytes) {
  constexpr long long kMegabyte = 1024 * 1024;
  // The division drops the remainder: 1572864 bytes reads "1 MB", while 1048575 is still given in
  // bytes.
  return bytes >= kMegabyte ? std::to_string(bytes / kMegabyte) + " MB" : std::to_string(bytes) + " bytes";
}

// The underscore closes the number: "12_" does not match "123_a.pdf", so job 12 never lists a file
// of job 123.
std::string jobPrefix(std::uint32_t job) { return std::to_string(job) + "_"; }

}  // namespace

std::optional<std::string> localDocumentFolder(const std::string& stored, const std::string& webFolder) {
  const std::string folder = slashed(trimmed(stored));
  if (folder.empty()) return std::nullopt;
  std::optional<std::string> local;
  const std::string map = services::readSystableValue(kFolderMapSetting).value_or("");
  std::size_t at = 0;
  while (at <= map.size() && !local) {
    // The last pair needs no semicolon: its end is capped at the map's size, which puts `at` one
    // past it and ends the loop.
    const std::size_t end = std::min(map.find(';', at), map.size());
    const std::string pair = map.substr(at, end - at);
    at = end + 1;
    const std::size_t eq = pair.find('=');
    if (eq == std::string::npos) continue;
    std::string root = slashed(trimmed(pair.substr(0, eq)));
    const std::string to = trimmed(pair.substr(eq + 1));
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root.empty() || to.empty() || folder.size() < root.size()) continue;
    if (web::lowerAscii(folder.substr(0, root.size())) != web::lowerAscii(root)) continue;
    // With "X:\Docs=/srv/docs", a stored "x:\docs\Acme" leaves "/Acme" here and becomes
    // "/srv/docs/Acme". Only the root is compared in lower case; the rest keeps its stored case.
    const std::string rest = folder.substr(root.size());
    if (!rest.empty() && rest.front() != '/') continue;  // "X:\Docs2" is not below "X:\Docs"
    // The first matching pair ends the loop, so a root lying below another must stand before it in
    // the setting.
    local = to + rest;
  }
  // A folder of this machine stored as it stands.
  if (!local && folder.front() == '/' && (folder.size() < 2 || folder[1] != '/')) local = folder;
  if (!local) return std::nullopt;
  // Looked for in the mapped path, so a ".." from the stored folder and one from the setting are
  // both refused.
  for (const auto& part : fs::path(*local))
    if (part == "..") return std::nullopt;
  // within answers true for a path it cannot resolve, so such a folder is refused here too. With
  // no web folder configured the test is skipped.
  if (!webFolder.empty() && within(*local, webFolder)) return std::nullopt;
  return local;
}

std::optional<std::string> sessionDocumentFolder(const web::RequestContext& ctx) {
  return localDocumentFolder(ctx.sessionValue("DocumentPath"), ctx.site().webFolder);
}

std::optional<std::string> jobDocumentName(std::uint32_t job, const std::string& browserName) {
  std::string name = browserName;
  // A browser may send a whole path with either kind of slash: "C:\scans\pod.pdf" is cut to
  // "pod.pdf".
  const auto cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  name = trimmed(name);
  // The limit counts bytes of the name alone; the job prefix adds up to 11 more (ten digits and
  // the underscore).
  if (name.empty() || name == "." || name == ".." || name.size() > kLongestDocumentName) return std::nullopt;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == ':') return std::nullopt;
  return jobPrefix(job) + name;
}

std::optional<std::string> renameFile(const web::RequestContext& ctx, std::uint32_t job,
                                      const std::string& fileName) {
  const auto folder = sessionDocumentFolder(ctx);
  const auto name = jobDocumentName(job, fileName);
  if (!folder || !name) return std::nullopt;
  const fs::path target = fs::path(*folder) / *name;
  // A link already in the folder under this name is resolved to its destination, so one that leads
  // outside the folder is refused.
  if (target.filename().string() != *name || !within(target, *folder)) return std::nullopt;
  return target.string();
}

std::string uploadProblem(const web::RequestContext& ctx, std::uint32_t job) {
  // Asked before the check for no uploads, so a request whose only file was refused for its size
  // still gets its message.
  if (!ctx.refusedUploads.empty())
    return "The file " + ctx.refusedUploads.front() + " is larger than " +
           sizeText(ctx.site().maxUploadBytes) + " and cannot be uploaded.";
  if (ctx.uploads.empty()) return {};
  const auto folder = sessionDocumentFolder(ctx);
  if (!folder) return "This account has no document folder: the files cannot be uploaded.";
  std::error_code e;
  if (!fs::is_directory(*folder, e)) return "The document folder of this account cannot be found.";
  for (const auto& u : ctx.uploads)
    if (!renameFile(ctx, job, u.fileName))
      return "The file name " + u.fileName + " cannot be used. Please rename the file and upload it again.";
  return {};
}

namespace {

// Writes `content` as a new file `path`; false when a file of that name is there already
// (nothing of it is touched) or the file could not be written (`failed` then set).
bool writeNewFile(const fs::path& path, const std::string& content, bool& failed) {
  failed = false;
  // O_EXCL makes the test for an existing file and the creation one step, so two requests cannot
  // both take the same name.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
  if (fd < 0) {
    // A name already taken is no failure: `failed` stays false and storeUploads goes on to the
    // next number. Another error stops its search.
    failed = errno != EEXIST;
    return false;
  }
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // A write error may surface only at close, so the file counts as stored only once that succeeds
  // too.
  const bool closed = ::close(fd) == 0;
  if (done != content.size() || !closed) {
    std::error_code e;
    // The file was created by this call, so removing the partial copy cannot touch an earlier
    // document.
    fs::remove(path, e);
    failed = true;
    return false;
  }
  return true;
}

// "<stem> (n)<extension>": the n-th other name of a file.
std::string numberedName(const std::string& name, int n) {
  const auto dot = name.find_last_of('.');
  // A dot right after the job's underscore starts no extension: "12_pod.pdf" becomes "12_pod
  // (2).pdf", but "12_.profile" becomes "12_.profile (2)".
  const bool hasExtension = dot != std::string::npos && dot > name.find('_') + 1;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  return stem + " (" + std::to_string(n) + ")" + extension;
}

}  // namespace

std::string storeUploads(const web::RequestContext& ctx, std::uint32_t job) {
  if (ctx.uploads.empty()) return {};
  // Must pass first: the loop below dereferences renameFile's result without testing it.
  if (std::string problem = uploadProblem(ctx, job); !problem.empty()) return problem;
  constexpr int kOtherNames = 99;
  std::string told;
  for (const auto& u : ctx.uploads) {
    // A document already stored under the name stays: the file takes the first free
    // numbered name beside it, and the clerk is told.
    const fs::path first = *renameFile(ctx, job, u.fileName);
    const std::string name = first.filename().string();
    std::string stored;
    bool failed = false;
    for (int n = 1; n <= kOtherNames && stored.empty() && !failed; ++n) {
      const std::string candidate = n == 1 ? name : numberedName(name, n);
      // The longest plain name, 200 bytes with an 11-byte prefix, fits at 211. Its " (2)" form has
      // 215 and ends the search, so the clerk is told the file could not be stored.
      if (candidate.size() > kLongestDocumentName + 12) break;
      if (writeNewFile(first.parent_path() / candidate, u.content, failed)) stored = candidate;
    }
    if (stored.empty()) return "The file " + u.fileName + " could not be stored. Please upload it again.";
    if (stored != name)
      told += (told.empty() ? "" : " ") + std::string("A document named ") + name +
              " is already stored with this job: the file " + u.fileName + " was stored as " + stored + ".";
  }
  return told;
}

std::vector<std::string> jobDocuments(const std::string& folder, std::uint32_t job) {
  std::vector<std::string> out;
  const std::string prefix = jobPrefix(job);
  std::error_code e;
  // The error code forms do not throw: a folder that cannot be opened gives an empty list, and an
  // error midway ends it with the names found so far.
  for (fs::directory_iterator it(folder, e), end; !e && it != end; it.increment(e)) {
    std::error_code fe;
    if (!it->is_regular_file(fe)) continue;
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0) out.push_back(name);
  }
  // Directory order is unspecified. The sort goes by character, so "12_a (10).pdf" comes before
  // "12_a (2).pdf".
  std::sort(out.begin(), out.end());
  return out;
}

// The listing is complete before the first removal, so the folder is not changed while it is being
// read. A file that cannot be removed is passed over and the rest still go.
void removeJobDocuments(const std::string& folder, std::uint32_t job) {
  for (const auto& name : jobDocuments(folder, job)) {
    std::error_code e;
    fs::remove(fs::path(folder) / name, e);
  }
}

}  // namespace vok::booking
