#pragma once
// The job-event notification service (voktrigger): each cycle takes the queued job
// events that are its own (job_events.h), applies the client's notification rules
// (`NOTIFY`) for the event and the job's service, and for a "DELIVERY" event writes each
// rule's output (partner status XML, delivery line, delivery PDF) into the
// "Milestone Files Folder" and e-mails it to a rule addressed by e-mail. Each event is
// one transaction: claimed, read and removed together, so a copy that stops part-way
// leaves it for the next cycle and two copies never handle one event. Its files and
// mails are owed in that transaction (owed_effects.h: one "NOTIFY" per event) and made
// once it has committed, never for a try the server undid; a stop before they are made
// leaves them owed, and the next cycle makes them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "integration/library/import_record.h"
#include "integration/library/job_events.h"
#include "platform/db/work.h"
#include "services/settings/owed_effects.h"

namespace vok::integration {

using services::OwedEffect;

// The owed effect of one event's notifications, keyed by the event's id.
inline constexpr std::string_view kNotifyEffect = "NOTIFY";

struct TriggerSettings {
  std::string outputFolder;  // "Milestone Files Folder"
  std::string logFile;       // "VOKTRIGGER_" + the start day + ".log" in "Milestone Log Folder"; "" none
  std::string companyName;   // CON:COY_NAME
};

class TriggerService {
 public:
  // Settings, e-mail settings and log. False, with every reason logged and written to
  // standard error, when a setting the service cannot work without is missing.
  bool start();
  // One pass over the queue; false when the database went away (the event in hand
  // stays queued).
  bool cycle(const std::function<bool()>& stopping = {});
  void logLine(const std::string& text);

  TriggerSettings settings;
  ServiceScreen screen;
  std::vector<std::string> startMessages;  // what a refused start said, in order

 private:
  enum class Handled { Done, DatabaseAway };
  Handled handle(db::Work& work, const JobEvent& event);
  // Makes the files and mails of one owed event; false leaves it owed.
  bool notify(const OwedEffect& effect);
  std::string produce(const std::string& format, const std::string& params, const std::string& imageOnDoc,
                      const std::filesystem::path& path);
};

// Creates `name` in `folder` exclusively, or name-2, name-3, ... before the extension
// when it is taken, and returns the path claimed ("" when none could be made).
std::filesystem::path claimUniqueFile(const std::filesystem::path& folder, const std::string& name);

}  // namespace vok::integration
