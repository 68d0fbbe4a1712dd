/*
 * Turns a list of criteria into window controls, a prompt followed by its field for each, and
 * checks a filled-in window for a date range given backwards. The declaring calls build on one
 * another: a group runs the list inside its box, and the list declares one criterion after
 * another. The check reads the controls in the order they were declared, so both its pairing of
 * dates and the names in its message depend on that order.
 */
#include "platform/ui/patterns/criteria_fields.h"

#include <stdexcept>

#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "platform/ui/window_manager.h"

namespace vok::ui {

namespace {

bool dateEntry(const Control& c) {
  return c.kind == ControlKind::Entry && c.binding.kind() == Binding::Kind::Date && !c.hidden;
}

// The day a date entry holds; 0 when none is given.
long long dayOf(const Control& c) {
  // stoll throws on empty or non-numeric text, which then counts as no date.
  try {
    return std::stoll(c.binding.plain());
  } catch (const std::exception&) {
    return 0;
  }
}

// The prompt declared right before an entry, else the entry's name.
std::string promptFor(Window& w, const Control& entry) {
  // Ids count from 1 in declaration order, so the first control has nothing before it.
  if (entry.id > 1) {
    const Control& before = w.control(entry.id - 1);
    if (before.kind == ControlKind::Prompt && !before.plainText().empty()) {
      std::string text = before.plainText();
      while (!text.empty() && (text.back() == ':' || text.back() == ' ')) text.pop_back();
      return text;
    }
  }
  return entry.name;
}

}  // namespace

bool refuseReversedDateRange(WindowManager& manager) {
  Window& w = manager.window();
  const Control* from = nullptr;
  for (Control& c : w.controls()) {
    if (!dateEntry(c)) continue;
    const std::string name = upper(c.name);
    if (from && name.starts_with("TO")) {
      const long long first = dayOf(*from), last = dayOf(c);
      // A missing date (0) leaves the range open, and equal dates pass as a range of one day.
      if (first > 0 && last > 0 && first > last) {
        const Control& fromEntry = *from;
        message("The " + promptFor(w, fromEntry) + " date (" +
                    formatDate(Date(static_cast<std::int32_t>(first)), "@d6") + ") is after the " +
                    promptFor(w, c) + " date (" + formatDate(Date(static_cast<std::int32_t>(last)), "@d6") +
                    ").|Give a date range that runs forwards.",
                "Date Range", Icon::Exclamation);
        manager.select(w.control(fromEntry.id));
        w.display();
        return true;
      }
    }
    // Only the date entry directly before can start a range: FR_DATE, DUE_DATE, TO_DATE is not
    // compared, because DUE_DATE clears the start. Controls that are not visible date entries do
    // not clear it.
    from = name.starts_with("FR") ? &c : nullptr;
  }
  return false;
}

Control& CriteriaFields::entry(const Criterion& c) {
  w_.prompt(c.promptName, c.prompt);
  switch (c.shape) {
    case CriterionShape::DropList: {
      Control& list = w_.dropList(c.name, c.value, c.choices);
      if (!c.picture.empty()) list.picture = c.picture;
      return list;
    }
    case CriterionShape::Shown:
      return w_.displayString(c.name, c.value, c.picture);
    case CriterionShape::Entry:
      break;
  }
  return w_.entry(c.name, c.value, c.picture);
}

Control& CriteriaFields::entries(std::initializer_list<Criterion> criteria) {
  // Refused here because the reference returned below needs at least one entry.
  if (criteria.size() == 0) throw std::invalid_argument("a criteria list without criteria");
  Control* first = nullptr;
  for (const Criterion& c : criteria) {
    Control& e = entry(c);
    if (!first) first = &e;
  }
  return *first;
}

Control& CriteriaFields::group(std::string name, std::string text,
                               std::initializer_list<Criterion> criteria) {
  Control* first = nullptr;
  // The lambda runs before this call returns, so first is set by the time it is dereferenced.
  FormLayout::group(std::move(name), std::move(text), [&] { first = &entries(criteria); });
  return *first;
}

}  // namespace vok::ui
