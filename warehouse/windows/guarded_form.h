#pragma once
// A record form whose row other warehouse rows name by its code: a delete is refused
// while they do, and so is a change of the code (the form stays open), so that no row is
// left naming a code that no longer exists.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"

namespace vok::wh {

class GuardedForm : public ui::RecordForm {
 public:
  using ui::RecordForm::RecordForm;

  // The refusal for the row in the buffer (a delete), or empty.
  std::function<std::string()> deleteGuard;
  // The refusal for a change of the row the form opened (given as the table's record),
  // or empty; asked only when the code changed.
  std::function<std::string(const void* opened)> changeGuard;

  // Entries that keep their codes in capitals (what is typed is turned into capitals,
  // also in the pass OK makes over every field).
  void addCapitals(const ui::Control& c) { capitals_.push_back(c.id); }

 protected:
  int takeAccepted(ui::Control& c) override {
    if (std::find(capitals_.begin(), capitals_.end(), c.id) != capitals_.end()) {
      const std::string typed = upper(c.value);
      if (typed != c.value) window().setValue(c, typed);
    }
    return ui::RecordForm::takeAccepted(c);
  }

  int primeUpdate() override {
    if (request() == ui::request::Delete && deleteGuard) {
      if (const std::string refusal = deleteGuard(); !refusal.empty()) {
        ui::message(refusal, "Warning", Icon::Exclamation);
        setResponse(ui::response::Cancelled);
        return Level::Notify;
      }
    }
    return ui::RecordForm::primeUpdate();
  }

  int takeCompleted() override {
    if (request() == ui::request::Change && changeGuard && openedRecord()) {
      if (const std::string refusal = changeGuard(openedRecord()); !refusal.empty()) {
        ui::message(refusal, "Warning", Icon::Exclamation);
        return Level::Notify;
      }
    }
    return ui::RecordForm::takeCompleted();
  }

 private:
  std::vector<int> capitals_;
};

}  // namespace vok::wh
