/*
 * Splits a path into directory, name and extension, joins the parts again, and turns text into
 * file names. setFullPath starts afresh and sets the parts and flags together; the other setters
 * each replace one part and its flag. Those that return a code give 255 for malformed input and
 * leave the part as it was, while empty input clears it.
 */
#include "platform/report/file_name_parts.h"

#include <cctype>
#include <filesystem>

namespace vok::report {

namespace {

std::string trimPart(std::string s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

std::int16_t FileNameParts::setFullPath(std::string path, bool addSlash) {
  path = trimPart(std::move(path));
  if (path.size() > 260) path.resize(260);
  // The slash makes the last piece a folder: "/pdf" becomes directory "/pdf/" with no name.
  if (addSlash && !path.empty() && path.back() != '/') path += '/';
  flags_ = 0;
  drive_.clear();
  directory_.clear();
  name_.clear();
  ext_.clear();
  if (path.find_first_of("*?") != std::string::npos) setFlag(Wildcard, true);
  std::size_t slash = path.rfind('/');
  std::string rest = path;
  if (slash != std::string::npos) {
    directory_ = path.substr(0, slash + 1);
    rest = path.substr(slash + 1);
  }
  std::size_t dot = rest.rfind('.');
  if (rest == "." || rest == "..") {
    // The last dot splits name from extension: "list.tar.gz" gives "list.tar" and ".gz". A sole
    // leading dot does not split, so ".profile" is all name.
    directory_ += rest + "/";  // "." and ".." are folders, never names
  } else if (dot != std::string::npos && dot != 0) {
    name_ = rest.substr(0, dot);
    ext_ = rest.substr(dot);
  } else {
    name_ = rest;
  }
  setFlag(Directory, !directory_.empty());
  setFlag(Name, !name_.empty());
  setFlag(Ext, !ext_.empty());
  return flags_;
}

std::string FileNameParts::fullPath() const {
  std::string p = drive_ + directory_ + name_ + ext_;
  if (p.size() > 259) p.resize(259);
  return p;
}

std::uint8_t FileNameParts::setDrive(std::string drive) {
  drive = trimPart(std::move(drive));
  if (!drive.empty() &&
      (drive.size() < 2 || !std::isalpha(static_cast<unsigned char>(drive[0])) || drive[1] != ':'))
    return 255;
  drive_ = drive.substr(0, 2);
  setFlag(Drive, !drive_.empty());
  return 0;
}

std::uint8_t FileNameParts::setDirectory(std::string directory) {
  directory = trimPart(std::move(directory));
  if (directory.size() > 255) directory.resize(255);
  // "./pdf/" passes and "pdf/" does not. The cut to 255 comes first, so a longer text passes only
  // if the cut falls just after a slash.
  if (!directory.empty() && ((directory[0] != '.' && directory[0] != '/') || directory.back() != '/'))
    return 255;
  directory_ = directory;
  setFlag(Directory, !directory_.empty());
  return 0;
}

void FileNameParts::setName(std::string name) {
  name = trimPart(std::move(name));
  if (name.size() > 255) name.resize(255);
  name_ = name;
  setFlag(Name, !name_.empty());
}

std::uint8_t FileNameParts::setExt(std::string ext) {
  ext = trimPart(std::move(ext));
  if (!ext.empty() && ext[0] != '.') return 255;
  ext_ = ext;
  setFlag(Ext, !ext_.empty());
  return 0;
}

std::string safeFileNamePart(std::string_view text) {
  std::string out;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    bool bad = c < 32 || c == 127 || ch == '/' || ch == '\\' || ch == ':' || ch == '*' || ch == '?' ||
               ch == '"' || ch == '\'' || ch == '<' || ch == '>' || ch == '|' || ch == '`' || ch == '$';
    out += bad ? '_' : ch;
  }
  out = trimPart(std::move(out));
  // Leading dots go last: "../a:b" becomes ".._a_b" and then "_a_b". Text of dots alone comes out
  // empty, which callers must expect.
  std::size_t firstNonDot = out.find_first_not_of('.');
  out = firstNonDot == std::string::npos ? std::string() : out.substr(firstNonDot);
  return out;
}

bool fileInFolder(const std::string& folder, const std::string& name, std::string& path) {
  namespace fs = std::filesystem;
  if (folder.empty() || name.empty() || name == "." || name == "..") return false;
  for (char ch : name)
    if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 32) return false;
  fs::path base = fs::path(folder).lexically_normal();
  if (!base.has_filename() && base.has_parent_path()) base = base.parent_path();  // "/pdf/" -> "/pdf"
  fs::path joined = (base / name).lexically_normal();
  // Compares paths as text, so the file need not exist. `path` is written only on success.
  if (joined.parent_path() != base) return false;
  path = joined.string();
  return true;
}

}  // namespace vok::report
