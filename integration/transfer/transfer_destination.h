#pragma once
// Where the customer transfer set goes: the shared folder the customer reads (by
// default /mnt/j/TALMER, the mounted share; $VOK_TALMER_FOLDER names another), or,
// when the setting "Talmer FTP server" is filled in, a folder of the customer's FTP
// server ("Talmer FTP directory", user "Talmer FTP user", password "Talmer FTP user
// password"; the password is never shown or logged).
//
// A set is first written into a staging folder of its own and handed over whole: the
// files go in under their names one by one (an FTP upload goes under a temporary name
// and is renamed), the hand-shake file "getfiles.ok" last, so the customer never takes
// half a set.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vok::integration {

inline constexpr const char* kHandshakeFile = "getfiles.ok";

struct TransferSettings {
  std::string folder;  // the shared folder, or the FTP server's folder
  std::string ftpServer, ftpUser, ftpPassword;
  bool ftp() const { return !ftpServer.empty(); }
};

// The customer's shared folder ("J:\TALMER" on the office's machines): $VOK_TALMER_FOLDER,
// else /mnt/j/TALMER. Both the transfer set and the operations job set go there.
std::string talmerFolder();

// The settings as they stand now (read without adding rows to SYSTABLE).
TransferSettings transferSettings();

class TransferDestination {
 public:
  virtual ~TransferDestination() = default;
  // What the operator is told the destination is ("/mnt/j/TALMER", "ftp://host/dir").
  virtual std::string name() const = 0;
  // True while the last set waits for the customer; false with `problem` when it
  // cannot be told (the server is unreachable).
  virtual bool handshakeWaiting(bool& waiting, std::string& problem) = 0;
  // A fresh empty folder to write the set into.
  virtual bool makeStaging(std::filesystem::path& staging, std::string& problem) = 0;
  // Hands the staged files over in their order, removes the `withdrawn` ones left from
  // an earlier set, then creates the hand-shake file. False (with `problem`) at the
  // first step that fails; the hand-shake file is then not made.
  virtual bool deliver(const std::filesystem::path& staging, const std::vector<std::string>& files,
                       const std::vector<std::string>& withdrawn, std::string& problem) = 0;
};

std::unique_ptr<TransferDestination> makeDestination(const TransferSettings& settings);

}  // namespace vok::integration
