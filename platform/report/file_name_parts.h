#pragma once
// A path split into its parts (`FileNameClass`): directory (with its leading and
// trailing "/"), name and extension (with its dot). Paths here have no drive; the drive
// part is kept only so that a caller that sets one gets it back.
#include <cstdint>
#include <string>
#include <string_view>

namespace vok::report {

class FileNameParts {
 public:
  enum Flag : std::int16_t { Wildcard = 1, Ext = 2, Name = 4, Directory = 8, Drive = 16 };

  // Splits `path` (trimmed, at most 260 characters); with `addSlash` a path that does
  // not end with "/" is taken as a folder. Answers the flags of the parts found.
  std::int16_t setFullPath(std::string path, bool addSlash = false);
  std::string fullPath() const;

  // Each answers 0 when stored and 255 when refused (a refused set changes nothing).
  std::uint8_t setDrive(std::string drive);          // empty, or a letter and a colon
  std::uint8_t setDirectory(std::string directory);  // empty, or "/..."/"./..." ending "/"
  void setName(std::string name);
  std::uint8_t setExt(std::string ext);  // empty, or beginning with "."

  const std::string& drive() const { return drive_; }
  const std::string& directory() const { return directory_; }
  const std::string& name() const { return name_; }
  const std::string& ext() const { return ext_; }
  bool hasDrive() const { return !drive_.empty(); }
  bool hasDirectory() const { return !directory_.empty(); }
  bool hasExt() const { return !ext_.empty(); }
  std::int16_t flags() const { return flags_; }

 private:
  void setFlag(Flag f, bool on) { flags_ = static_cast<std::int16_t>(on ? (flags_ | f) : (flags_ & ~f)); }
  std::int16_t flags_ = 0;
  std::string drive_, directory_, name_, ext_;
};

// A part of a file name made from data (a client code, a report title, a date): every
// character that could reach another folder or confuse a shell (separators, control
// characters, quotes) becomes "_", and leading dots go, so ".." cannot be formed.
std::string safeFileNamePart(std::string_view text);

// Joins `folder` and a file `name` that came from data. False when the name is empty,
// is "." or "..", holds a separator or a control character, or the joined path would
// lie outside the folder.
bool fileInFolder(const std::string& folder, const std::string& name, std::string& path);

}  // namespace vok::report
