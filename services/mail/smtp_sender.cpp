/*
 * Checks a message, builds it as a libcurl MIME transfer and runs that transfer to its end on the
 * calling thread. sendMessage returns at the first failed check, before a libcurl handle exists,
 * so a refused message never opens a connection. The envelope list decides who receives the
 * message, while the header list is only what readers see. During the transfer onDebug gathers the
 * server's answers in a ReplyLog, from which the result's serverReply is taken. The lists, the
 * MIME tree, the error buffer and the log are lent to the handle and must live through
 * curl_easy_perform.
 */
#include "services/mail/smtp_sender.h"

#include <curl/curl.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <utility>

#include "services/mail/address_list.h"
#include "services/mail/attachment_list.h"
#include "services/mail/mime_words.h"

namespace vok::mail {

namespace {

// Global setup has to come before the first handle; call_once lets several threads send their
// first message at the same time.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A host name, an IPv4 address or a bracketed IPv6 address: nothing that could turn the
// URL into another one (no '/', '@', '?', '#', blanks).
bool usableHost(const std::string& host) {
  // 253 characters is the longest name DNS allows.
  if (host.empty() || host.size() > 253) return false;
  for (unsigned char c : host)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_' && c != ':' && c != '[' && c != ']')
      return false;
  return true;
}

// Brackets keep the colons of an IPv6 address apart from the one before the port: "::1" becomes
// "[::1]".
std::string urlHost(const std::string& host) {
  return host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
}

std::string nowAsMailDate() {
  std::time_t t = std::time(nullptr);
  // localtime_r fills this local struct, so threads do not share the static buffer of localtime.
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S %z", &local);
  return buf;
}

std::string messageId(const std::string& domain) {
  std::random_device rd;
  std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
  // Room for 16 random hex digits, a dot, up to 16 digits of time and the terminator: 34
  // characters at most.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llx.%llx", static_cast<unsigned long long>(gen()),
                static_cast<unsigned long long>(std::time(nullptr)));
  return "<" + std::string(buf) + "@" + (domain.empty() ? "localhost" : domain) + ">";
}

// Line ends as CRLF, as the mail format wants them.
std::string withCrlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 40);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      // Takes CR LF as one line end; without the skip its LF would add a second. A lone CR or a
      // lone LF also gives one CRLF.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Plain ASCII in lines of at most 998 characters travels as 7bit; anything else as
// quoted-printable, which 7bit could not carry.
bool fitsSevenBit(std::string_view text) {
  // Counts since the last LF, so the CR of a CRLF counts too: 997 characters before a CRLF still
  // pass, 998 do not.
  std::size_t line = 0;
  for (unsigned char c : text) {
    if (c >= 0x80 || c == 0) return false;
    line = (c == '\n') ? 0 : line + 1;
    if (line > 998) return false;
  }
  return true;
}

const char* contentTypeFor(const std::string& path) {
  // The extension is compared in lower case, so "A.PDF" is a PDF too; an unknown or absent one is
  // sent as general binary data.
  std::string ext = std::filesystem::path(path).extension().string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".pdf") return "application/pdf";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".gif") return "image/gif";
  if (ext == ".png") return "image/png";
  if (ext == ".txt") return "text/plain";
  if (ext == ".zip") return "application/zip";
  if (ext == ".csv") return "text/csv";
  if (ext == ".xml") return "application/xml";
  return "application/octet-stream";
}

// The name an attachment goes by in its part header: the file's own name, its control
// characters (a line break would end the header line and begin another) as blanks.
std::string partFileName(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return name;
}

// Collects the server's answers as libcurl sees them: the last complete one, and the
// last refusal (4xx, 5xx), which is the answer that matters once the closing "221 Bye"
// has come after it.
struct ReplyLog {
  // `current` gathers the lines of an answer still under way and is emptied into `last` when its
  // closing line comes.
  std::string current, last, refusal;
};

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  if (type != CURLINFO_HEADER_IN) return 0;  // only what the server says; never what we send
  auto* log = static_cast<ReplyLog*>(user);
  // The data has no terminator, so its size must be given.
  std::string line(data, size);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (!log->current.empty()) log->current += " ";
  log->current += line;
  // "250 text" closes an answer, "250-text" continues it.
  if (line.size() < 4 || line[3] != '-') {
    // "250-SIZE" followed by "250 HELP" is kept as "250-SIZE 250 HELP". An empty answer is
    // harmless below, as index 0 of an empty string reads its terminator.
    log->last = std::exchange(log->current, {});
    if (log->last[0] == '4' || log->last[0] == '5') log->refusal = log->last;
  }
  return 0;
}

// The overloads let one deleter type release each kind of libcurl object with its own function.
struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

void append(CurlPtr<curl_slist>& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  // Appending to a list that has entries returns the same head, so the old pointer must be
  // released first; reset alone would free the list it is about to hold.
  if (grown) {
    (void)list.release();
    list.reset(grown);
  }
}

}  // namespace

SendResult sendMessage(const MailMessage& m) {
  SendResult result;
  if (!usableHost(m.server)) {
    result.error = m.server.empty() ? "No SMTP server is set" : "Invalid SMTP server name: " + m.server;
    return result;
  }
  // This domain becomes the path of the URL, so it must pass the same check as the host.
  if (!m.heloDomain.empty() && !usableHost(m.heloDomain)) {
    result.error = "Invalid SMTP domain: " + m.heloDomain;
    return result;
  }
  const AddressList from = parseAddressList(m.from);
  if (!from.ok() || from.entries.size() != 1) {
    result.error = from.ok() ? "One sender address is needed" : "From: " + from.error;
    return result;
  }
  const AddressList to = parseAddressList(m.to), cc = parseAddressList(m.cc), bcc = parseAddressList(m.bcc);
  for (const auto& [name, list] : {std::pair{"To", &to}, std::pair{"CC", &cc}, std::pair{"BCC", &bcc}})
    if (!list->ok()) {
      result.error = std::string(name) + ": " + list->error;
      return result;
    }
  // Any one of the three lists is enough; a message may go to BCC recipients alone.
  if (to.entries.empty() && cc.entries.empty() && bcc.entries.empty()) {
    result.error = "No recipient";
    return result;
  }
  const AttachmentList files = parseAttachmentList(m.attachments);
  if (!files.ok()) {
    result.error = files.error;
    return result;
  }

  initCurlOnce();
  CurlPtr<CURL> curl(curl_easy_init());
  if (!curl) {
    result.error = "The mail library could not start";
    return result;
  }
  CURL* c = curl.get();
  const std::string url =
      "smtp://" + urlHost(m.server) + ":" + std::to_string(m.port ? m.port : 25) + "/" + m.heloDomain;
  const std::string mailFrom = "<" + from.entries.front().envelope + ">";
  CurlPtr<curl_slist> rcpt, headers;
  // BCC recipients appear here only; the headers below name To and Cc, so the others do not learn
  // of them.
  for (const auto* list : {&to, &cc, &bcc})
    for (const auto& a : list->entries) append(rcpt, "<" + a.envelope + ">");

  // Takes what follows the last '@'. Without one, rfind gives npos, adding 1 wraps to 0, and the
  // whole address is used.
  const std::string domainOfSender =
      from.entries.front().envelope.substr(from.entries.front().envelope.rfind('@') + 1);
  append(headers, "Date: " + nowAsMailDate());
  append(headers, "From: " + from.headerValue());
  if (!to.entries.empty()) append(headers, "To: " + to.headerValue());
  if (!cc.entries.empty()) append(headers, "Cc: " + cc.headerValue());
  append(headers, "Subject: " + headerText(m.subject));
  append(headers, "Message-ID: " + messageId(m.heloDomain.empty() ? domainOfSender : m.heloDomain));

  CurlPtr<curl_mime> mime(curl_mime_init(c));
  const std::string text = withCrlf(m.text);
  curl_mimepart* part = curl_mime_addpart(mime.get());
  // libcurl copies the text here, while attachment files are read only during the transfer.
  curl_mime_data(part, text.data(), text.size());
  curl_mime_type(part, "text/plain; charset=utf-8");
  curl_mime_encoder(part, fitsSevenBit(text) ? "7bit" : "quoted-printable");
  for (const auto& path : files.paths) {
    part = curl_mime_addpart(mime.get());
    curl_mime_filedata(part, path.c_str());
    // Must follow curl_mime_filedata, which sets the part's name from the path and would overwrite
    // the cleaned one.
    curl_mime_filename(part, partFileName(path).c_str());
    curl_mime_type(part, contentTypeFor(path));
    curl_mime_encoder(part, "base64");
  }

  ReplyLog replies;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
  // Uses TLS when the server offers it and otherwise carries on unencrypted.
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, mailFrom.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  // Keeps libcurl from using signals for its timeouts, which a program with several threads cannot
  // have.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
  // Gives up after 60 seconds below one byte per second. There is no limit on the total time, so a
  // large attachment may take long as long as it moves.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &replies);
  // libcurl calls the debug function only in verbose mode; without this serverReply would stay
  // empty.
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

  const CURLcode rc = curl_easy_perform(c);
  result.serverReply = replies.refusal.empty() ? replies.last : replies.refusal;
  if (rc == CURLE_OK) {
    result.sent = true;
    return result;
  }
  // The buffer starts empty and is filled only when libcurl has details; otherwise the general
  // text for the code serves.
  result.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
  while (!result.error.empty() && result.error.back() == '\n') result.error.pop_back();
  return result;
}

}  // namespace vok::mail
