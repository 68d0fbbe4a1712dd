#pragma once
// The client XML job import (vokxml): every client whose client row names an import
// folder drops job files there; each cycle reads every settled file, checks it, books
// a new job or updates one, mails the client (the mail owed with the job) and moves the
// file to the folder's "processed" or "error" subfolder.
//
// One file is one transaction: the job, its legs, its containers and the record of the
// file are committed together or not at all, and the file moves only after the commit.
// A file delivered into one client's folder books and changes only that client's jobs.
// When the database goes away the file stays where it is and the cycle ends; the next
// timer tick tries again. Messages go to the daily log, never to a window.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "integration/library/client_job_layouts.h"
#include "integration/library/file_intake.h"
#include "integration/library/import_record.h"
#include "integration/library/log_writer.h"
#include "integration/library/owed_job_mail.h"

namespace vok::integration {

struct ClientFolder {
  std::string clientCode;
  std::filesystem::path jobDir, processedDir, errorDir;
};

// The job folders of the clients that have one (`QGT_DIRECTORY`), in client order, each
// with its "processed" and "error" folders (made when `makeFolders`); partial copies a
// stopped run left there are removed.
std::vector<ClientFolder> readClientFolders(bool makeFolders);

class ClientXmlImport {
 public:
  static constexpr const char* kServiceName = "vokxml";

  // Builds the client folder list (making the three folders of each), sets up the log
  // and the e-mail settings. Expects the connection and the tables' thread set-up.
  void open();
  // One pass over every client folder. False when the database went away (the rest
  // waits for the next cycle). `stopAsked` is looked at between files.
  bool cycle(const std::function<bool()>& stopAsked = {});
  FileOutcome processFile(const ClientFolder& folder, const FoundFile& file);
  void logLine(const std::string& text) { log.Append(text); }

  std::vector<ClientFolder> folders;
  LogWriterClass log;
  ServiceScreen screen;
  FileIntake intake;
  // Sent mails (to, subject), for the status and the tests.
  std::vector<std::pair<std::string, std::string>> mailsSent;

 private:
  struct Checked;
  bool checkFile(const ClientFolder& folder, const ClientJobFields& f, Checked& c);
  FileOutcome book(const ClientFolder& folder, const FoundFile& file, const std::string& hash,
                   const ClientJobFields& f, Checked& c);
  FileOutcome refuse(const ClientFolder& folder, const FoundFile& file, const std::string& toAddress,
                     const std::string& errorText);
  FileOutcome finishMove(const ClientFolder& folder, const FoundFile& file, FileOutcome outcome);
  JobMail jobMail(const std::string& to, const std::string& subject, const std::string& text);
  void mailed(const JobMail& m, const mail::SendResult& result);
  JobMailTried mailTried();
  // Whether the mail went; a failure is logged with the server's answer.
  bool sendMail(const std::string& to, const std::string& subject, const std::string& text,
                const std::string& attachment);
  void scrollLine(const std::string& text);
  std::set<std::filesystem::path> toldNotOurs_;  // files of the older layout already logged
};

// The job mail text of a job in the INV buffer (the file's delivery action and legs).
std::string clientJobMailText(const ClientJobFields& f);

}  // namespace vok::integration
