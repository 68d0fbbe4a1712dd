#pragma once
// What the report tests share: a scratch folder per test, outside tools run without a
// shell (qpdf, pdftotext, pdfinfo, pdftoppm, pdfsig), and a small layout.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/report/report_layout.h"

namespace vok::test {

struct ToolResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

// Runs a program with its arguments (no shell) and collects what it prints.
inline ToolResult runTool(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  ToolResult r;
  std::array<char, 4096> buf;
  ssize_t n;
  while ((n = read(fds[0], buf.data(), buf.size())) > 0)
    r.output.append(buf.data(), static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::string pdfText(const std::string& pdf, const std::string& password = {}) {
  std::vector<std::string> args{"pdftotext", "-layout"};
  if (!password.empty()) args.insert(args.end(), {"-upw", password});
  args.insert(args.end(), {pdf, "-"});
  return runTool(args).output;
}

inline std::string pdfInfo(const std::string& pdf, const std::string& password = {}) {
  std::vector<std::string> args{"pdfinfo"};
  if (!password.empty()) args.insert(args.end(), {"-upw", password});
  args.push_back(pdf);
  return runTool(args).output;
}

// `qpdf --check` passes (exit 0, or 3: warnings only).
inline ::testing::AssertionResult qpdfChecks(const std::string& pdf, const std::string& password = {}) {
  std::vector<std::string> args{"qpdf", "--check"};
  if (!password.empty()) args.push_back("--password=" + password);
  args.push_back(pdf);
  ToolResult r = runTool(args);
  if (r.exitCode == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "qpdf --check " << pdf << " answered " << r.exitCode << ": " << r.output;
}

inline int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A scratch folder removed after the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vok_report_test_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vok::test
