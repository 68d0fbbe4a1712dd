#pragma once
// Declaring a dialog or a report's criteria window as its list of criteria: each is a
// prompt and the entry of a local value through a picture, on the same window controls
// (and so the same renderer) as the record forms, with the same tabs, groups and buttons.
//
//   CriteriaFields c(w);
//   c.group("DateGroup", "Date range", {
//       {"FromPrompt", "From", "FR_DATE", Binding::local(from), "@d6"},
//       {"ToPrompt", "To", "TO_DATE", Binding::local(to), "@d6"},
//   });
//   c.entry(Criterion::dropList("StatusPrompt", "Status", "STATUS", Binding::local(status, 12),
//                               {"All", "Active", "Inactive"}));
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/patterns/form_builder.h"

namespace vok::ui {

// What stands after a criterion's prompt: an entry (the default), a drop list of
// choices, or the value shown through its picture and not editable.
enum class CriterionShape { Entry, DropList, Shown };

// One criterion: the prompt (its control's name and text), then the entry (its name, the
// local value it edits and the picture).
struct Criterion {
  std::string promptName;
  std::string prompt;
  std::string name;
  Binding value;
  std::string picture;
  CriterionShape shape = CriterionShape::Entry;
  std::vector<std::string> choices;  // a drop list's

  // A prompt and a drop list of `choices` (none: filled later, from a table), the chosen
  // value read through `picture` when it has one.
  static Criterion dropList(std::string promptName, std::string prompt, std::string name, Binding value,
                            std::vector<std::string> choices = {}, std::string picture = {}) {
    return {std::move(promptName), std::move(prompt),        std::move(name),   std::move(value),
            std::move(picture),    CriterionShape::DropList, std::move(choices)};
  }
  // A prompt and the value shown through `picture`.
  static Criterion shown(std::string promptName, std::string prompt, std::string name, Binding value,
                         std::string picture) {
    return {std::move(promptName),
            std::move(prompt),
            std::move(name),
            std::move(value),
            std::move(picture),
            CriterionShape::Shown,
            {}};
  }
};

class WindowManager;

// A date range given backwards on the window: a date entry whose name begins "FR" or
// "From" (FR_DATE, FromDate) and the next date entry, whose name begins "TO", both given
// and the first later than the second. Tells the operator so, puts the cursor in the
// first and answers true; a report run on such a range would find nothing to print.
bool refuseReversedDateRange(WindowManager& manager);

class CriteriaFields : public FormLayout {
 public:
  explicit CriteriaFields(Window& w) : FormLayout(w) {}

  // The criterion's prompt and entry (drop list, shown value); returns the entry.
  Control& entry(const Criterion& c);
  // The criteria in order; returns the first one's entry.
  Control& entries(std::initializer_list<Criterion> criteria);
  // A group box holding the criteria; returns the first one's entry.
  Control& group(std::string name, std::string text, std::initializer_list<Criterion> criteria);
  using FormLayout::group;
  // The prompt declared with `entry` (to hide or move the two together).
  Control& promptOf(const Control& entry) { return w_.control(entry.id - 1); }
};

}  // namespace vok::ui
