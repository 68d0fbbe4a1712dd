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
#include <initializer_list>
#include <string>

#include "platform/ui/patterns/form_builder.h"

namespace vok::ui {

// One criterion: the prompt (its control's name and text), then the entry (its name, the
// local value it edits and the picture).
struct Criterion {
  std::string promptName;
  std::string prompt;
  std::string name;
  Binding value;
  std::string picture;
};

class CriteriaFields : public FormLayout {
 public:
  explicit CriteriaFields(Window& w) : FormLayout(w) {}

  // The criterion's prompt and entry; returns the entry.
  Control& entry(const Criterion& c);
  // The criteria in order; returns the first one's entry.
  Control& entries(std::initializer_list<Criterion> criteria);
  // A group box holding the criteria; returns the first one's entry.
  Control& group(std::string name, std::string text, std::initializer_list<Criterion> criteria);
  using FormLayout::group;
};

}  // namespace vok::ui
