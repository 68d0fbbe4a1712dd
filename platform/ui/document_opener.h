#pragma once
// Opening a document with the desktop's default program. The default opener starts
// xdg-open with the path as its only argument (no shell, so no text of the path is ever
// read as a command); tests install an opener of their own.
#include <filesystem>

namespace vok::ui {

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  virtual bool open(const std::filesystem::path& document) = 0;
};

// Starts `program` with `document` as its argument, without waiting for it.
class SpawnOpener final : public DocumentOpener {
 public:
  explicit SpawnOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
  bool open(const std::filesystem::path& document) override;

 private:
  std::string program_;
};

// Not owned; null restores the default (xdg-open).
void setDocumentOpener(DocumentOpener* opener);
bool openDocument(const std::filesystem::path& document);

}  // namespace vok::ui
