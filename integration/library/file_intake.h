#pragma once
// The import folders' files. Only ordinary files whose names end in ".xml" (any case)
// are taken; links, folders and names with control characters are left alone. A file
// is taken only once it has settled: the same size and change time as at the last look,
// or unchanged for `quietSeconds`, so a file still being written waits. A file leaves
// its folder only by a move that is complete first: the bytes are written beside the
// target, flushed to disk and renamed into place, and the source is removed only then.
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
};

class FileIntake {
 public:
  explicit FileIntake(int quietSeconds = 5) : quietSeconds_(quietSeconds) {}
  void setQuietSeconds(int seconds) { quietSeconds_ = seconds; }

  // The folder's job files, by name. `waiting` gets those still being written.
  std::vector<FoundFile> settledFiles(const std::filesystem::path& folder,
                                      std::vector<std::string>* waiting = nullptr);

 private:
  struct Look {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed;
  };
  int quietSeconds_;
  std::map<std::string, std::map<std::string, Look>> lastLook_;  // by folder, then name
};

// True for a name the services take: ends in ".xml", no separators or control characters.
bool isJobFileName(const std::string& name);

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
