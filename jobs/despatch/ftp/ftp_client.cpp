/*
 * Turns each file operation into a Request and runs it through perform(), which sets up one
 * libcurl transfer on a kept handle and sorts its outcome into an FtpReply. Folder arguments pass
 * through resolve(), which starts from cwd_, and url() spells the resulting parts into the address
 * of every request, so only changeDir() moves the current folder. Names are checked before they
 * enter a command. The handle, cwd_ and open_ belong together: abort() resets all three, and
 * perform() calls it after a transport failure, so the next command starts again from the login
 * folder.
 */
#include "jobs/despatch/ftp/ftp_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <system_error>

#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"

namespace vok::jobs {

namespace fs = std::filesystem;

namespace {

void globalInit() {
  // curl_global_init() has to run before other libcurl calls, and the flag keeps it to one run
  // however many clients are built, even on several threads.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A name sent inside an FTP command: one line, no folder part.
bool plainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Names are pasted into raw commands such as DELE, where a line break would end the command and
  // begin another. A name like "in/a.txt" fails on its slash, so a command stays inside the folder
  // it was sent to.
  for (char c : name)
    if (c == '\r' || c == '\n' || c == '\0' || c == '/' || c == '\\') return false;
  return true;
}

// libcurl passes a size of 1, so the item count returned by fwrite is also a byte count. Returning
// less than was offered, as on a full disk, makes libcurl stop with CURLE_WRITE_ERROR, which
// perform() reports as a local file error.
size_t writeToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

// A return of 0 tells libcurl that the data has ended.
size_t readFromFile(char* data, size_t size, size_t count, void* file) {
  return std::fread(data, size, count, static_cast<std::FILE*>(file));
}

size_t writeToString(char* data, size_t size, size_t count, void* text) {
  static_cast<std::string*>(text)->append(data, size * count);
  return size * count;
}

// Owns a curl_slist. libcurl keeps the pointer without copying the list, so an instance has to
// outlive the curl_easy_perform() call that uses it.
struct CurlList {
  curl_slist* list = nullptr;
  ~CurlList() { curl_slist_free_all(list); }
  void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

}  // namespace

// One command: the folder it works in, the file name (blank: the folder itself) and
// what it does there.
struct FtpClient::Request {
  // Parts in the form resolve() gives: a first part of "/" means the server's root, otherwise the
  // path starts at the login folder.
  std::vector<std::string> folder;
  std::string name;
  std::vector<std::string> after;  // raw commands sent after the folder is reached
  // The callers set at most one of upload, download and listing, and they open and close the files
  // themselves. With none set no data is transferred, and only the folder and the commands in
  // after count.
  std::FILE* upload = nullptr;
  std::int64_t uploadSize = 0;
  std::FILE* download = nullptr;
  std::string* listing = nullptr;
};

FtpClient::FtpClient() { globalInit(); }

FtpClient::~FtpClient() { abort(); }

FtpTlsPolicy ftpTlsPolicy() {
  auto setting = [](const char* name) {
    db::Statement st;
    // A missing row and a failed query both read as blank, which leaves required false and the
    // certificate file unset.
    if (!st.run("SELECT VARIABLEVALUE FROM systable WHERE VARIABLENAME = ?", {name}) || !st.fetch())
      return std::string();
    return clip(db::textOf(st, "VARIABLEVALUE").value_or(""));
  };
  FtpTlsPolicy p;
  // Only the single letter counts, in either case: "y" requires TLS, "Yes" does not.
  p.required = upper(setting("FTP TLS Required")) == "Y";
  p.certificateFile = setting("FTP TLS Certificate File");
  return p;
}

void FtpClient::setServer(std::string host, std::string user, std::string password) {
  // The old connection is logged in as the old user, so it goes before the new details are stored.
  abort();
  host_ = std::move(host);
  user_ = std::move(user);
  password_ = std::move(password);
}

bool FtpClient::validServer(const std::string& host) {
  if (host.empty() || host.size() > 255) return false;
  // The host goes into the URL unescaped, so characters with a meaning there, such as "/", "@",
  // "?" and "#", must not pass. Brackets and colons are let through for IPv6 addresses and ports;
  // the order of the characters is not checked.
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_' && c != ':' &&
        c != '[' && c != ']')
      return false;
  return true;
}

// Works out a folder without asking the server. From a current folder of {"a", "b"}, "../c" gives
// {"a", "c"}, "/x" gives {"/", "x"}, and "" or "." gives the current folder unchanged.
std::vector<std::string> FtpClient::resolve(const std::string& folder) const {
  std::vector<std::string> out = cwd_;
  if (!folder.empty() && (folder[0] == '/' || folder[0] == '\\')) out = {"/"};
  std::string part;
  std::istringstream in(folder);
  auto take = [&out](const std::string& p) {
    if (p.empty() || p == ".") return;
    // A ".." cancels the part before it. Directly under "/" it is dropped, since nothing lies
    // above the root; with no part left to cancel it is kept as a part of its own.
    if (p == ".." && !out.empty() && out.back() != ".." && out.back() != "/")
      out.pop_back();
    else if (p != ".." || out.empty() || out.back() != "/")
      out.push_back(p);
  };
  for (char c : folder) {
    if (c == '/' || c == '\\') {
      take(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // The loop takes a part only at a separator, so the last one is still waiting here.
  take(part);
  return out;
}

std::string FtpClient::url(const std::vector<std::string>& folder, const std::string& name) const {
  std::string u = "ftp://" + host_ + "/";
  auto escape = [this](const std::string& s) {
    char* e = curl_easy_escape(static_cast<CURL*>(curl_), s.c_str(), static_cast<int>(s.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
  };
  // Each part ends in "/", which makes libcurl enter it as a folder; with a blank name the URL
  // then stands for the folder itself. The root is written %2F because the first plain slash only
  // separates the host from the path. {"/", "in"} with "a b.txt" ends in /%2F/in/a%20b.txt.
  for (const auto& part : folder) u += (part == "/" ? std::string("%2F") : escape(part)) + "/";
  return u + escape(name);
}

int progressOf(void* client, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t ulNow);

// Runs one request to its end. Bad server texts and folder parts are refused before libcurl is
// touched, so such a reply leaves the connection and the current folder as they were. File names
// are not checked here; the public methods do that first.
FtpReply FtpClient::perform(Request& r) {
  FtpReply reply;
  if (!validServer(host_)) {
    reply.ok = false;
    reply.error = kFtpBadRequest;
    reply.text = "The FTP server \"" + host_ + "\" is not a host name.";
    return reply;
  }
  for (const auto& part : r.folder)
    if (part != "/" && part != ".." && !plainName(part)) {
      reply.ok = false;
      reply.error = kFtpBadRequest;
      reply.text = "The folder name \"" + part + "\" cannot be sent.";
      return reply;
    }
  if (!curl_) curl_ = curl_easy_init();
  CURL* c = static_cast<CURL*>(curl_);
  // The reset also clears the options of the previous request, such as its upload or its command
  // list, so everything needed is set again below.
  curl_easy_reset(c);  // keeps the open connection
  char message[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  const std::string address = url(r.folder, r.name);
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(c, CURLOPT_USERNAME, user_.c_str());
  curl_easy_setopt(c, CURLOPT_PASSWORD, password_.c_str());
  // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
  // several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // TLS whenever the server offers it; with the policy's `required`, only over TLS.
  curl_easy_setopt(c, CURLOPT_USE_SSL,
                   tls_.required ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_TRY));
  if (!tls_.certificateFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, tls_.certificateFile.c_str());
  curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, binary_ ? 0L : 1L);
  // Hundredths become whole seconds: 3000 gives 30. Anything under 100 would give 0, which libcurl
  // does not read as a short limit, so the least is 1.
  const long seconds = std::max(1, inactiveTimeout_ / 100);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, seconds);
  curl_easy_setopt(c, CURLOPT_FTP_RESPONSE_TIMEOUT, seconds);
  // Together with the next option this gives up a transfer that stays below 1 byte per second for
  // the whole time limit; a slow transfer that keeps moving goes on.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, seconds);
  // libcurl calls the progress function only when NOPROGRESS is off.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progressOf);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
  CurlList after;
  for (const auto& line : r.after) after.add(line);
  // These commands go out once the folder has been entered and libcurl stops at the first one the
  // server refuses.
  if (after.list) curl_easy_setopt(c, CURLOPT_POSTQUOTE, after.list);
  std::string ignored;
  uploading_ = r.upload != nullptr;
  sent_ = received_ = 0;
  if (r.upload) {
    expected_ = r.uploadSize;
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readFromFile);
    curl_easy_setopt(c, CURLOPT_READDATA, r.upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(r.uploadSize));
  } else if (r.download) {
    expected_ = 0;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, r.download);
  } else {
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeToString);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, r.listing ? r.listing : &ignored);
    // Without a listing to fill, NOBODY leaves out the data transfer, so the request just enters
    // the folder and sends its extra commands.
    if (!r.listing) curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  }
  const CURLcode rc = curl_easy_perform(c);
  long code = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  if (rc == CURLE_OK) {
    open_ = true;
    return reply;
  }
  reply.ok = false;
  reply.text = message[0] ? message : curl_easy_strerror(rc);
  if (rc == CURLE_COULDNT_CONNECT) {
    reply.error = kFtpConnectionRefused;
  } else if (code >= 400) {
    // The server answered and refused: a 550 becomes kFtpServerError with ftpError 550. The
    // connection is kept for the next command.
    reply.error = kFtpServerError;
    reply.ftpError = static_cast<int>(code);
    open_ = true;
  } else if (rc == CURLE_READ_ERROR || rc == CURLE_WRITE_ERROR) {
    reply.error = kFtpLocalFileError;
    open_ = true;
  } else {
    reply.error = kFtpTransportError;
    // The state of the connection is unknown after any other failure, so the handle is dropped,
    // and the current folder with it.
    abort();
  }
  return reply;
}

int progressOf(void* client, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t ulNow) {
  auto* self = static_cast<FtpClient*>(client);
  self->noteProgress(dlTotal, dlNow, ulNow);
  // Any other value would make libcurl cancel the transfer.
  return 0;
}

void FtpClient::noteProgress(std::int64_t dlTotal, std::int64_t dlNow, std::int64_t ulNow) {
  if (uploading_) {
    sent_ = ulNow;
  } else {
    // The total is 0 as long as the size is unknown, and then the earlier value stays.
    if (dlTotal > 0) expected_ = dlTotal;
    received_ = dlNow;
  }
}

FtpReply FtpClient::changeDir(const std::string& folder) {
  Request r;
  r.folder = resolve(folder);
  FtpReply reply = perform(r);
  // Stored only on success, so after a refusal later commands still work in the previous folder.
  if (reply.ok) cwd_ = r.folder;
  return reply;
}

FtpReply FtpClient::makeDir(const std::string& name) {
  if (!plainName(name)) return {false, kFtpBadRequest, 0, "The folder name \"" + name + "\" cannot be sent."};
  Request r;
  r.folder = cwd_;
  r.after = {"MKD " + name};
  return perform(r);
}

FtpReply FtpClient::dirListing(const std::string& folder, std::vector<FtpListEntry>& out) {
  // Cleared first, so a failed listing leaves no entries of an earlier one behind.
  out.clear();
  Request r;
  r.folder = resolve(folder);
  std::string text;
  // With no file name the URL ends in "/", which libcurl answers with a folder listing. The
  // current folder does not change.
  r.listing = &text;
  FtpReply reply = perform(r);
  if (!reply.ok) return reply;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    FtpListEntry e;
    if (parseListLine(line, e) && e.name != "." && e.name != "..") out.push_back(e);
  }
  return reply;
}

// Reads the first field to tell the two forms apart, then takes the rest of the line after a fixed
// number of fields as the name, so a name with spaces stays whole.
bool FtpClient::parseListLine(const std::string& line, FtpListEntry& out) {
  std::istringstream in(line);
  std::string first;
  if (!(in >> first)) return false;
  std::size_t at = 0;
  // Moves the position past the given number of fields to the start of the next one; false when
  // the line ends before that.
  auto skipFields = [&line, &at](int fields) {
    for (int i = 0; i < fields; ++i) {
      at = line.find_first_not_of(" \t", at);
      if (at == std::string::npos) return false;
      at = line.find_first_of(" \t", at);
      if (at == std::string::npos) return false;
    }
    at = line.find_first_not_of(" \t", at);
    return at != std::string::npos;
  };
  if (std::isdigit(static_cast<unsigned char>(first[0]))) {  // DOS: date time <DIR>|size name
    std::string time, kind;
    in >> time >> kind;
    if (!skipFields(3)) return false;
    out.folder = kind == "<DIR>";
  } else {  // Unix: mode links owner group size month day time|year name
    // A mode such as "drwxr-xr-x" has 10 characters, so a summary line like "total 12" is turned
    // away here.
    if (first.size() < 10) return false;
    if (!skipFields(8)) return false;
    out.folder = first[0] == 'd';
  }
  out.name = line.substr(at);
  // A link is listed as "name -> target" and only the name is kept. It counts as a file, since its
  // mode starts with "l".
  if (first[0] == 'l') out.name = out.name.substr(0, out.name.find(" -> "));
  return !out.name.empty();
}

FtpReply FtpClient::putFile(const fs::path& local, const std::string& remoteName) {
  if (!plainName(remoteName))
    return {false, kFtpBadRequest, 0, "The file name \"" + remoteName + "\" cannot be sent."};
  std::error_code ec;
  const auto size = fs::file_size(local, ec);
  std::FILE* file = ec ? nullptr : std::fopen(local.c_str(), "rb");
  // Covers both a size that could not be read and a file that could not be opened.
  if (!file) return {false, kFtpLocalFileError, 0, "The file " + local.string() + " cannot be read."};
  Request r;
  r.folder = cwd_;
  r.name = remoteName;
  r.upload = file;
  r.uploadSize = static_cast<std::int64_t>(size);
  FtpReply reply = perform(r);
  std::fclose(file);
  return reply;
}

FtpReply FtpClient::getRemoteFile(const std::string& remoteName, const fs::path& local) {
  if (!plainName(remoteName))
    return {false, kFtpBadRequest, 0, "The file name \"" + remoteName + "\" cannot be fetched."};
  // Written beside the target and moved into place once complete, so a broken transfer
  // never leaves half a file under the real name.
  const fs::path partial = local.string() + ".part";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (!file) return {false, kFtpLocalFileError, 0, "The file " + local.string() + " cannot be written."};
  Request r;
  r.folder = cwd_;
  r.name = remoteName;
  r.download = file;
  FtpReply reply = perform(r);
  // Buffered data may reach the disk only on closing, so a failed close counts as a failed write
  // even when the transfer went well.
  const bool closed = std::fclose(file) == 0;
  std::error_code ec;
  if (reply.ok && closed) fs::rename(partial, local, ec);
  if (reply.ok && (!closed || ec))
    reply = {false, kFtpLocalFileError, 0, "The file " + local.string() + " cannot be written."};
  // Reached with the reply already corrected, so a failed transfer, close or move all remove the
  // partial file.
  if (!reply.ok) fs::remove(partial, ec);
  return reply;
}

FtpReply FtpClient::deleteFile(const std::string& name) {
  if (!plainName(name)) return {false, kFtpBadRequest, 0, "The file name \"" + name + "\" cannot be sent."};
  Request r;
  r.folder = cwd_;
  r.after = {"DELE " + name};
  return perform(r);
}

FtpReply FtpClient::rename(const std::string& from, const std::string& to) {
  if (!plainName(from) || !plainName(to))
    return {false, kFtpBadRequest, 0, "The file name \"" + to + "\" cannot be sent."};
  Request r;
  r.folder = cwd_;
  // RNTO acts on the name given by the RNFR directly before it, so the two travel in one request,
  // in this order.
  r.after = {"RNFR " + from, "RNTO " + to};
  return perform(r);
}

FtpReply FtpClient::quit() {
  abort();  // libcurl says QUIT when it closes the connection
  return {};
}

// May be called at any time and more than once; without a handle it only resets the state. The
// next perform() creates a new handle and logs in again.
void FtpClient::abort() {
  if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
  curl_ = nullptr;
  open_ = false;
  cwd_.clear();
}

std::string FtpClient::errorText(int error) {
  switch (error) {
    case 0:
      return "No error";
    case kFtpServerError:
      return "The FTP server refused the command";
    case kFtpConnectionRefused:
      return "The connection was refused";
    case kFtpBadRequest:
      return "The request cannot be sent to the FTP server";
    case kFtpLocalFileError:
      return "A local file could not be read or written";
    default:
      return "The connection to the FTP server failed";
  }
}

}  // namespace vok::jobs
