#pragma once
// The FTP transfer window ("FTP_Files_Procedure"): sends local files (one file or every
// file a name pattern matches) to a folder of an FTP server, or fetches files from it,
// with progress, three attempts in all and at least 5 seconds between them. The job
// form uses UploadFTPFile to copy an attached document onto the company's FTP server.
#include <cstdint>
#include <string>
#include <vector>

namespace vok::jobs {

struct FtpSettings {
  std::string server;  // host, or host:port
  std::string user;
  std::string password;      // never shown or logged
  std::string remoteFolder;  // "/" or "\" between its parts
  bool quiet = false;        // no status texts
};

struct FtpEntry {
  bool download = false;
  std::string localFolder;  // ends in "/" once the entry is taken up (blank stays blank)
  std::string localName;    // upload: a file name or pattern inside the local folder
  std::string remoteName;   // download: a name or pattern on the server
  bool deleteAfter = false;
  bool temporaryName = false;  // upload: sent as the name plus "tmp", then renamed
};

// Option flags of UploadFTPFile and DownloadFTPFile.
inline constexpr std::uint8_t kFtpDeleteAfter = 0x80;
inline constexpr std::uint8_t kFtpQuiet = 0x40;
inline constexpr std::uint8_t kFtpTemporaryName = 0x20;

// True when a listed name is kept by a download pattern (both already lower case):
// blank, "*.*" and "." keep every name; "?" stands for one character, "*" for any run.
bool ftpNameMatches(const std::string& pattern, const std::string& name);

// The folder and the name of a local path (split at its last "/" or "\"; the folder is
// blank when the separator is the first character or there is none).
void splitLocalPath(const std::string& path, std::string& folder, std::string& name);

}  // namespace vok::jobs

// Runs the transfer window over the entries until it closes. Always 0: how the transfer
// went shows in the window.
int Send_FTP(std::vector<vok::jobs::FtpEntry>& entries, const vok::jobs::FtpSettings& settings);

// One upload of `path` (a file or a pattern) into `remoteFolder`. `second` is not read.
int UploadFTPFile(std::uint8_t flags, std::uint8_t second, const std::string& path,
                  const std::string& password, const std::string& user, const std::string& server,
                  const std::string& remoteFolder);

// One download of the files `path`'s name part matches into `path`'s folder.
int DownloadFTPFile(std::uint8_t flags, const std::string& path, const std::string& password,
                    const std::string& user, const std::string& server, const std::string& remoteFolder);
