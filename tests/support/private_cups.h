#pragma once
// A CUPS scheduler of one test's own: cupsd in the foreground with its configuration,
// spool, logs and listening socket under a temporary folder, never the machine's print
// service. Its queues print into files of that folder ("FileDevice Yes"), so a test can
// see what a printer would have been sent.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace vok::test {

class PrivateCups {
 public:
  PrivateCups();
  ~PrivateCups();  // stops the scheduler and removes its folder
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Starts cupsd and waits (bounded) until its socket takes connections; points this
  // process's CUPS clients (libcups, so Qt's print support and the lp tools) at it
  // through CUPS_SERVER.
  bool start();
  const std::string& problem() const { return problem_; }
  std::filesystem::path socket() const { return dir_ / "cups.sock"; }
  // The scheduler's page log: one line per page or job a filter counted.
  std::filesystem::path pageLog() const { return dir_ / "logs" / "page_log"; }

  // Adds an enabled queue `name` that prints PDF through the generic PDF driver into
  // `output` (a file in this scheduler's folder); the answer is that file's path, empty
  // when lpadmin refused.
  std::filesystem::path addPdfFileQueue(const std::string& name, const std::string& output);

  // Waits until the queue has no job left that is not finished (pending, held,
  // processing); false when one is still there after `limit`.
  bool waitUntilIdle(const std::string& queue, std::chrono::milliseconds limit);
  // The ids ("queue-7") of the queue's jobs that ended in `state` as `lpstat -W` names
  // them ("completed": every finished job, "not-completed").
  std::vector<std::string> jobs(const std::string& queue, const std::string& which);
  // Whether the scheduler logged the job ("queue-7") as completed, not cancelled or
  // aborted.
  bool completed(const std::string& jobId) const;

 private:
  bool waitForSocket(std::chrono::milliseconds limit);
  void stop();

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::string problem_;
};

}  // namespace vok::test
