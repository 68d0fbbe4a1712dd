#pragma once
// Settings kept in an INI file (see ini_document.h for the format).
//
// Every call reads the file afresh, so changes made by other programs are
// seen; every change is written straight through: the new content goes to a
// temporary file beside the original, which then replaces it, so readers
// never see half a file. Other lines, comments and order are kept.
// Section and key names ignore case; values come back trimmed but otherwise
// as written. A missing file reads as empty; the first update creates it
// (but not its folder).
//
// One object may be shared by many threads: calls are serialised by a
// mutex. Separate processes writing the same file are not coordinated.

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

class IniDocument;

class IniFile {
 public:
  explicit IniFile(std::filesystem::path path);

  const std::filesystem::path& path() const noexcept { return path_; }

  std::string fetch(std::string_view section, std::string_view key, std::string_view defaultValue = "") const;

  // These throw std::runtime_error when the file cannot be read or written,
  // and std::invalid_argument for names or values that cannot be stored
  // (see IniDocument::set).
  void update(std::string_view section, std::string_view key, std::string_view value);
  void remove(std::string_view section, std::string_view key);
  void removeSection(std::string_view section);

  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;

  // For files holding passwords: when on, every write leaves the file
  // readable and writable by its owner only (0600). Otherwise a rewritten
  // file keeps the permissions it had.
  void setOwnerOnly(bool ownerOnly);
  bool ownerOnly() const;

 private:
  IniDocument load() const;
  void save(const IniDocument& document) const;

  std::filesystem::path path_;
  mutable std::mutex mutex_;
  bool ownerOnly_ = false;
};

}  // namespace vok
