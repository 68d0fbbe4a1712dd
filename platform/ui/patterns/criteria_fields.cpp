#include "platform/ui/patterns/criteria_fields.h"

#include <stdexcept>

namespace vok::ui {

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
  FormLayout::group(std::move(name), std::move(text), [&] { first = &entries(criteria); });
  return *first;
}

}  // namespace vok::ui
