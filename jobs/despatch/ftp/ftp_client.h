#pragma once
// The FTP client of the transfer window, over libcurl: one control connection kept open
// between commands (libcurl reuses it), a remote current folder kept by the client, and
// the commands the window needs (change and make folders, list, put, get, delete,
// rename, quit, abort). Each command runs to its end and answers with a reply; the
// window turns replies into its completions and error reports.
//
// The server text is a host name or address with an optional ":port"; anything else is
// refused before a connection is tried. User and password go to libcurl as options,
// never into a URL or a message.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vok::jobs {

// Error codes of a reply, as the window tests them.
inline constexpr int kFtpServerError = -41;          // the server answered with an error code (ftpError)
inline constexpr int kFtpConnectionRefused = 10061;  // nobody listens at the server's address
inline constexpr int kFtpBadRequest = -1;            // a server text or name the client will not send
inline constexpr int kFtpLocalFileError = -2;        // a local file could not be read or written
inline constexpr int kFtpTransportError = -3;        // any other failure of the connection

struct FtpReply {
  bool ok = true;
  int error = 0;     // one of the codes above when !ok
  int ftpError = 0;  // the server's reply code (kFtpServerError)
  std::string text;  // what went wrong, without credentials
};

// TLS on the control and data connections: libcurl asks for it (AUTH TLS) and uses it
// when the server offers it, checking the server's certificate against the system's
// authorities or `certificateFile`. With `required`, a server that offers none is not
// used at all: nothing, the password above all, goes to it in clear.
struct FtpTlsPolicy {
  bool required = false;
  std::string certificateFile;  // the authorities to check the server against; blank: the system's
};

// The policy the settings give: "FTP TLS Required" ("Y" requires TLS) and "FTP TLS
// Certificate File"; read without adding rows.
FtpTlsPolicy ftpTlsPolicy();

struct FtpListEntry {
  std::string name;
  bool folder = false;
};

class FtpClient {
 public:
  FtpClient();
  ~FtpClient();
  FtpClient(const FtpClient&) = delete;
  FtpClient& operator=(const FtpClient&) = delete;

  void setServer(std::string host, std::string user, std::string password);
  void setBinaryTransfer(bool on) { binary_ = on; }
  void setTls(FtpTlsPolicy policy) { tls_ = std::move(policy); }
  // Hundredths of a second without traffic before a command is given up.
  void setInactiveTimeout(int hundredths) { inactiveTimeout_ = hundredths; }

  FtpReply changeDir(const std::string& folder);
  FtpReply makeDir(const std::string& name);
  FtpReply dirListing(const std::string& folder, std::vector<FtpListEntry>& out);
  FtpReply putFile(const std::filesystem::path& local, const std::string& remoteName);
  FtpReply getRemoteFile(const std::string& remoteName, const std::filesystem::path& local);
  FtpReply deleteFile(const std::string& name);
  FtpReply rename(const std::string& from, const std::string& to);
  // Says goodbye and closes the connection.
  FtpReply quit();
  // Drops the connection at once; the remote folder starts again at the login folder.
  void abort();

  // True while the control connection is open (after a command that reached the server).
  bool openFlag() const { return open_; }
  // Progress of the last transfer, in bytes.
  std::int64_t expectedFileSize() const { return expected_; }
  std::int64_t bytesLeftToSend() const { return expected_ - sent_; }
  std::int64_t bytesLeftToReceive() const { return expected_ - received_; }

  // Called by libcurl's progress report.
  void noteProgress(std::int64_t dlTotal, std::int64_t dlNow, std::int64_t ulNow);

  // The text of an error code.
  static std::string errorText(int error);
  // True for a server text of the form host or host:port.
  static bool validServer(const std::string& host);
  // The parts of a listing line in the Unix or the DOS form; false for other lines.
  static bool parseListLine(const std::string& line, FtpListEntry& out);

 private:
  struct Request;
  FtpReply perform(Request& r);
  std::string url(const std::vector<std::string>& folder, const std::string& name) const;
  std::vector<std::string> resolve(const std::string& folder) const;

  void* curl_ = nullptr;
  std::string host_, user_, password_;
  bool binary_ = true;
  FtpTlsPolicy tls_;
  int inactiveTimeout_ = 3000;
  bool open_ = false;
  std::vector<std::string> cwd_;  // the current folder from the login folder ("/" first: from the root)
  std::int64_t expected_ = 0, sent_ = 0, received_ = 0;
  bool uploading_ = false;
};

}  // namespace vok::jobs
