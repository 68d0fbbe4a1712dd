#pragma once
// The selection window of a report: criteria fields, "&Print" and "&Cancel". At open
// the company row is read and the report's defaults set; "&Print" takes the fields
// (every editable control is accepted again first) and runs the report, then the
// window closes. A protected window asks for its procedure's "Access" right.
#include <functional>
#include <string>

#include "platform/ui/window_manager.h"

namespace vok::report {

class ReportSelection : public ui::WindowManager {
 public:
  // Declares "&Print" and "&Cancel" at the end of `w` (call after the criteria).
  ReportSelection(std::string procedure, ui::Window& w, bool protectedByRights = false);

  // Defaults of the fields, after the company row is read.
  std::function<void()> defaults;
  // After the window opened (drop lists filled from tables attach here).
  std::function<void()> opened;
  // Runs the report with the fields' values; false keeps the window open.
  std::function<bool()> print;
  // A field was accepted (its value is in its variable).
  std::function<void(ui::Control&)> fieldAccepted;
  // Any event of a field (drop lists that must keep a value).
  std::function<void(const ui::Event&)> fieldEvent;

 protected:
  int init() override;
  int takeAccepted(ui::Control& c) override;
  int takeFieldEvent(const ui::Event& e) override;
  int takeCompleted() override;
};

}  // namespace vok::report
