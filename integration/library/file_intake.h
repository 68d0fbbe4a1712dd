#pragma once
// The import folders' files. Only ordinary files whose names end in ".xml" (any case)
// are taken; links and folders are left alone. A file
// is taken only once it has settled: the same size and change time as at the last look,
// or unchanged for `quietSeconds`, so a file still being written waits. A file leaves
// its folder only by a move that is complete first: the bytes are written beside the
// target, flushed to disk and renamed into place, and the source is removed only then.
//
// Two services watch the client folders (vokxml and xjobgate). A service takes a file
// by renaming it into its own claim folder (".<service>" beside the files) before it
// reads it: a rename happens once, so exactly one service gets each file. A file the
// service does not keep (another import's layout, not complete yet, cannot be moved) is
// given back under its own name.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vok::integration {

struct FoundFile {
  std::string name;  // the file's name within the folder
  std::filesystem::path path;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type changed{};  // when it was last written
};

class FileIntake {
 public:
  explicit FileIntake(int quietSeconds = 5) : quietSeconds_(quietSeconds) {}
  void setQuietSeconds(int seconds) { quietSeconds_ = seconds; }
  // How long a settled file that is not well-formed may still be an upload that paused:
  // until then it waits instead of being refused.
  void setGraceSeconds(int seconds) { graceSeconds_ = seconds; }
  bool withinGrace(const FoundFile& file) const;

  // The folder's job files, by name. `waiting` gets those still being written.
  std::vector<FoundFile> settledFiles(const std::filesystem::path& folder,
                                      std::vector<std::string>* waiting = nullptr);

 private:
  struct Look {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed;
  };
  int quietSeconds_;
  int graceSeconds_ = 600;
  std::map<std::string, std::map<std::string, Look>> lastLook_;  // by folder, then name
};

// The folder `service` moves the files it takes into: ".<service>" in the import folder.
std::filesystem::path claimFolder(const std::filesystem::path& importFolder, const std::string& service);

// Takes `file` for `service`: renames it into the service's claim folder without
// replacing anything there. The claimed file (same name, its new path); nullopt when
// another service took it first or it cannot be moved.
std::optional<FoundFile> claimFile(const FoundFile& file, const std::filesystem::path& importFolder,
                                   const std::string& service);

// Gives a claimed file still there back to the import folder under its own name, never
// over a file that came meanwhile. False when it stays claimed (`problem` says why);
// `releaseClaims` at the next start gives it back.
bool releaseFile(const FoundFile& claimed, const std::filesystem::path& importFolder, std::string* problem);

// Gives back every file a stopped run of `service` left claimed. Called at start.
void releaseClaims(const std::filesystem::path& importFolder, const std::string& service);

// True for a name the services take: ends in ".xml", no separators.
bool isJobFileName(const std::string& name);

// The longest file name the imports book, in bytes (the record of imported files holds
// no more).
inline constexpr std::size_t kLongestJobFileName = 200;

// A name the imports take but refuse: one with a control character (a line break) in it,
// or longer than kLongestJobFileName, is moved to the error folder and its sender told,
// as any refused file is, never left in the import folder. The line of the refusal's
// error text; nullopt for a good name.
std::optional<std::string> refusedName(const std::string& name);

// The whole file; nullopt when it cannot be read or is larger than `maxBytes` (then
// `tooLarge` is set).
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                         bool* tooLarge = nullptr);

// SHA-256 of the bytes, in lower-case hexadecimal.
std::string sha256Hex(const std::string& bytes);

// Moves `from` into `folder` under its own name (made unique with "-2", "-3", ... before
// the extension when a file of that name is there). The source is removed only after
// the copy is complete on disk. The target path; nullopt when the move failed (then the
// source is untouched and `problem` says why).
std::optional<std::filesystem::path> moveIntoFolder(const std::filesystem::path& from,
                                                    const std::filesystem::path& folder,
                                                    std::string* problem);

// A file whose import is already committed: when `folder` holds a file of its name with
// the same bytes (its move was cut short after the copy, or the same file came again)
// the source is removed, its copy being complete; otherwise it is moved there. False
// when neither could be done (`problem` says why; the source stays).
bool settleImportedFile(const std::filesystem::path& from, const std::filesystem::path& folder,
                        std::string* problem);

// Removes the partial copies (".name.partN") that a run stopped in the middle of a move
// left in `folder`. Called at start, when only this run (one per service) writes there.
void removeStaleParts(const std::filesystem::path& folder);

// Writes `bytes` to `path` beside it and renames into place (replacing an older file).
bool writeFileComplete(const std::filesystem::path& path, const std::string& bytes);

}  // namespace vok::integration
