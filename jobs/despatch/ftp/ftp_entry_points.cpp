// UploadFTPFile and DownloadFTPFile: one upload or download through the transfer window.
#include <cstdint>
#include <string>
#include <vector>

#include "jobs/despatch/ftp/ftp_transfer.h"

using vok::jobs::FtpEntry;
using vok::jobs::FtpSettings;
namespace jobs = vok::jobs;

// The parameters come as password, user, server, while FtpSettings takes server, user, password,
// so the order changes below. Flags combine by bits: 0xA0 is 0x80 plus 0x20, delete after sending
// and send under a temporary name.
int UploadFTPFile(std::uint8_t flags, std::uint8_t /*second*/, const std::string& path,
                  const std::string& password, const std::string& user, const std::string& server,
                  const std::string& remoteFolder) {
  FtpEntry e;
  jobs::splitLocalPath(path, e.localFolder, e.localName);
  e.deleteAfter = (flags & jobs::kFtpDeleteAfter) != 0;
  e.temporaryName = (flags & jobs::kFtpTemporaryName) != 0;
  std::vector<FtpEntry> entries{e};
  const FtpSettings settings{server, user, password, remoteFolder, (flags & jobs::kFtpQuiet) != 0};
  return Send_FTP(entries, settings);
}

int DownloadFTPFile(std::uint8_t flags, const std::string& path, const std::string& password,
                    const std::string& user, const std::string& server, const std::string& remoteFolder) {
  FtpEntry e;
  e.download = true;
  // The name part of the local path becomes the pattern for the server's names, and its folder
  // part is where the files land. The temporary-name flag has no effect on a download.
  jobs::splitLocalPath(path, e.localFolder, e.remoteName);
  e.deleteAfter = (flags & jobs::kFtpDeleteAfter) != 0;
  std::vector<FtpEntry> entries{e};
  const FtpSettings settings{server, user, password, remoteFolder, (flags & jobs::kFtpQuiet) != 0};
  return Send_FTP(entries, settings);
}
