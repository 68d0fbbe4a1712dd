/*
 * Checks a typed code against a table and, when it is not there, lets the operator choose a row
 * instead. FieldLookUps::take reads the code from the field, hands it to lookUpCode and acts on
 * the result. The selection answers through GLOBALRESPONSE and leaves the chosen row in the
 * table's buffer, which both steps share.
 */
#include "platform/ui/patterns/look_up.h"

#include "platform/base/text_util.h"
#include "platform/table/field_value.h"
#include "platform/table/record_copy.h"
#include "platform/ui/request.h"

namespace vok::ui {

namespace {

const table::FieldMeta& codeField(const LookUpTable& t) {
  const auto& meta = t.access.meta();
  return meta.fields[meta.keys[t.key.key].components[t.codeComponent].field];
}

// True when a row with `code` is there; the table is opened for the look-up when it is
// not open.
bool found(const LookUpTable& t, const std::string& code) {
  auto& access = t.access;
  // Remembered so that a table the caller already holds open stays open. The scope must run before
  // the fetch, since it fills the key components ahead of the code.
  const bool opened = !access.isOpen();
  if (opened && access.open() != Level::Benign) return false;
  if (t.scope) t.scope();
  bool hit =
      table::setFieldFromText(access.buffer(), codeField(t), code) && access.tryFetch(t.key) == Level::Benign;
  if (opened) access.close();
  return hit;
}

// A number code of 0 is an empty entry, as a blank text is.
bool isEmptyCode(const LookUpTable& t, const std::string& typed) {
  if (typed.empty()) return true;
  const auto type = codeField(t).type;
  const bool number = type != table::FieldType::Text && type != table::FieldType::ZText;
  // In a number field "0" and "000" are empty but "10" is a code; in a text field "0" is a code
  // too.
  return number && typed.find_first_not_of("0") == std::string::npos;
}

}  // namespace

LookUpResult lookUpCode(const LookUpTable& t, std::string& code, bool viewing) {
  const std::string typed = clip(code);
  const bool empty = isEmptyCode(t, typed);
  if (empty && !t.required) return LookUpResult::Kept;
  const table::RecordCopy before(t.access.buffer(), t.access.meta().recordSize);
  LookUpResult result = LookUpResult::Kept;
  if (empty || !found(t, typed)) {
    if (viewing || !t.selection) {
      result = LookUpResult::Cancelled;
    } else {
      GLOBALREQUEST = request::Select;
      t.selection(typed);
      result = GLOBALRESPONSE == response::Completed ? LookUpResult::Chosen : LookUpResult::Cancelled;
      // The chosen code must be read before keepBuffer puts the earlier record back over the row.
      if (result == LookUpResult::Chosen) code = clip(table::fieldText(t.access.buffer(), codeField(t)));
    }
  }
  if (t.keepBuffer) before.copyTo(t.access.buffer());
  return result;
}

int FieldLookUps::take(WindowManager& manager, Control& c) const {
  Window& w = manager.window();
  for (const auto& l : lookUps_) {
    // While OK accepts every field, only look-ups declared AlsoOnOk run; the others wait for the
    // operator to leave the field.
    if (l.control != c.id || (manager.acceptingAll() && l.when == LookUpWhen::FieldAccepted)) continue;
    w.update(c);
    std::string code = c.binding.plain();
    const LookUpResult result = lookUpCode(l.table, code);
    if (result == LookUpResult::Chosen ||
        (result == LookUpResult::Cancelled && l.cancelled == LookUpCancelled::ClearsCode)) {
      c.binding.setPlain(result == LookUpResult::Chosen ? code : std::string());
      w.display();
    }
    if (result == LookUpResult::Cancelled) {
      manager.select(c);
      return Level::Notify;
    }
  }
  return Level::Benign;
}

}  // namespace vok::ui
