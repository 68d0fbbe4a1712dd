#pragma once
// Shared helpers of the service tests: the messages the services show, captured instead
// of going to stderr, and a scratch working directory for the INI files and folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/error_object.h"
#include "platform/base/message_sink.h"

namespace vok::test {

struct ShownMessage {
  std::string caption;
  std::string text;
  Icon icon;
};

// Records every message shown while it is installed (from any thread).
class CapturedMessages : public MessageSink {
 public:
  CapturedMessages() { previous_ = ErrorManager::current()->setSink(this); }
  ~CapturedMessages() override { ErrorManager::current()->setSink(previous_); }
  int show(std::string_view caption, std::string_view text, Icon icon, unsigned,
           unsigned defaultButton) override {
    std::lock_guard lock(mutex_);
    shown_.push_back({std::string(caption), std::string(text), icon});
    return static_cast<int>(defaultButton);
  }
  std::vector<ShownMessage> all() {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& m : all()) out.push_back(m.text);
    return out;
  }

 private:
  MessageSink* previous_ = nullptr;
  std::mutex mutex_;
  std::vector<ShownMessage> shown_;
};

// Runs the test inside a fresh empty directory, made the current one.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("vok_services_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& path() const { return dir_; }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path old_, dir_;
};

}  // namespace vok::test
