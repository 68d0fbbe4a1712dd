#include "platform/ui/patterns/key_browse.h"

#include <algorithm>
#include <cstring>

#include "platform/base/text_util.h"
#include "platform/table/field_value.h"
#include "platform/ui/binding.h"

namespace vok::ui {

KeyBrowse::KeyBrowse(Window& window, Control& listControl, table::FileAccess& access, table::KeyId key)
    : window_(window), control_(listControl), access_(access), key_(key) {}

void KeyBrowse::addColumn(std::string header, std::string_view field, std::string picture, int width,
                          char align) {
  int f = access_.meta().fieldIndex(field);
  if (f < 0) throw std::invalid_argument("no field " + std::string(field));
  model().columns.push_back({std::move(header), width, align, false});
  columns_.push_back({f, std::move(picture)});
}

void KeyBrowse::addComputedColumn(std::string header, int width) {
  model().columns.push_back({std::move(header), width, 'L', false});
  columns_.push_back({-1, {}});
}

void KeyBrowse::setRange(int components) {
  rangeComponents_ = components;
  range_ = table::RecordCopy(access_.buffer(), access_.meta().recordSize);
}

void KeyBrowse::setLocator(Control& entry) { locator_ = &entry; }

bool KeyBrowse::inRange(const void* record) const {
  const auto& meta = access_.meta();
  const auto& key = meta.keys[key_.key];
  for (int i = 0; i < rangeComponents_; ++i) {
    const auto& f = meta.fields[key.components[i].field];
    if (key.noCase && (f.type == table::FieldType::Text || f.type == table::FieldType::ZText)) {
      if (upper(table::fieldText(record, f)) != upper(table::fieldText(range_.get(), f))) return false;
    } else if (!table::fieldsEqual(record, range_.get(), f)) {
      return false;
    }
  }
  return true;
}

ListRow KeyBrowse::makeRow(const void* record) {
  ListRow row;
  const auto& meta = access_.meta();
  for (const auto& c : columns_) {
    ListCell cell;
    if (c.field >= 0)
      cell.text =
          Binding::field(meta, const_cast<void*>(record), meta.fields[c.field].name).display(c.picture);
    row.cells.push_back(std::move(cell));
  }
  if (onRow) onRow(row, record);
  return row;
}

// Reads a page from `from` (or from the start of the range) into the model, keeping
// the buffer as it was.
bool KeyBrowse::read(const table::RecordCopy* from, bool backwards, bool inclusive) {
  const auto& meta = access_.meta();
  ListModel& m = model();
  table::RecordCopy saved(access_.buffer(), meta.recordSize);
  table::RecordCopy start(meta.recordSize);
  table::clearRecord(start.get(), meta);
  const auto& key = meta.keys[key_.key];
  if (from) {
    start = *from;
  } else {
    for (int i = 0; i < rangeComponents_; ++i)
      table::copyField(start.get(), meta.fields[key.components[i].field], range_.get(),
                       meta.fields[key.components[i].field]);
    if (!locatorText_.empty() && rangeComponents_ < static_cast<int>(key.components.size()))
      table::setFieldFromText(start.get(), meta.fields[key.components[rangeComponents_].field], locatorText_);
  }
  start.copyTo(access_.buffer());
  (void)inclusive;
  if (!from && rangeComponents_ == 0 && locatorText_.empty())
    access_.set(key_);
  else
    access_.setFrom(key_);
  int page = std::max(1, m.pageRows);
  std::vector<table::RecordCopy> rows;
  bool more = false;
  bool skipFirst = from && !inclusive;
  while ((backwards ? access_.previous() : access_.next()) == table::level::Benign) {
    if (!inRange(access_.buffer())) break;
    if (skipFirst) {
      skipFirst = false;
      if (std::memcmp(access_.buffer(), start.get(), meta.recordSize) == 0) continue;
    }
    if (static_cast<int>(rows.size()) == page) {
      more = true;
      break;
    }
    rows.emplace_back(access_.buffer(), meta.recordSize);
  }
  saved.copyTo(access_.buffer());
  if (backwards) std::reverse(rows.begin(), rows.end());
  if (from && rows.empty()) return true;
  records_ = std::move(rows);
  m.rows.clear();
  for (const auto& r : records_) m.rows.push_back(makeRow(r.get()));
  m.moreAfter = backwards ? from != nullptr : more;  // read back from the end: nothing after
  m.moreBefore = from || backwards ? (backwards ? more : true) : false;
  m.selected = records_.empty() ? -1 : 0;
  m.changed();
  return true;
}

bool KeyBrowse::load() {
  table::RecordCopy keep;
  bool wantKeep = reselectSet_ || hasSelection();
  if (reselectSet_)
    keep = reselect_;
  else if (hasSelection())
    keep = records_[model().selected];
  reselectSet_ = false;
  if (!read(nullptr, false, true)) return false;
  const auto& meta = access_.meta();
  int id = meta.identityKey();
  for (std::size_t i = 0; wantKeep && id >= 0 && i < records_.size(); ++i) {
    bool same = true;
    for (auto c : meta.keys[id].components)
      same = same && table::fieldsEqual(records_[i].get(), keep.get(), meta.fields[c.field]);
    if (same) model().selected = static_cast<int>(i);
  }
  if (hasSelection()) select(model().selected);
  return true;
}

bool KeyBrowse::pageDown() {
  if (records_.empty() || !model().moreAfter) return false;
  table::RecordCopy last = records_.back();
  return read(&last, false, false);
}

bool KeyBrowse::pageUp() {
  if (records_.empty() || !model().moreBefore) return false;
  table::RecordCopy first = records_.front();
  return read(&first, true, false);
}

bool KeyBrowse::loadEnd(bool last) {
  reselectSet_ = false;
  if (!last || rangeComponents_ > 0 || !locatorText_.empty()) {
    if (!read(nullptr, false, true)) return false;
    // The last page of a range (a parent's rows, a few pages at most): page to it.
    while (last && model().moreAfter) {
      const auto before = model().version();
      if (!pageDown() || model().version() == before) break;
    }
  } else if (!read(nullptr, true, true)) {  // the whole table: read back from its end
    return false;
  }
  if (!records_.empty()) select(last ? static_cast<int>(records_.size()) - 1 : 0);
  return true;
}

bool KeyBrowse::hasSelection() const {
  const ListModel& m = window_.listOf(control_);
  return m.selected >= 0 && m.selected < static_cast<int>(records_.size());
}

bool KeyBrowse::select(int row) {
  if (row < 0 || row >= static_cast<int>(records_.size())) return false;
  model().selected = row;
  records_[row].copyTo(access_.buffer());
  access_.rememberPosition();
  return true;
}

bool KeyBrowse::fetchSelected() {
  if (!hasSelection()) return false;
  const auto& meta = access_.meta();
  int id = meta.identityKey();
  records_[model().selected].copyTo(access_.buffer());
  if (id < 0) return true;
  return access_.tryFetch({meta.index, static_cast<std::uint16_t>(id)}) == table::level::Benign;
}

bool KeyBrowse::refreshSelected() {
  if (!fetchSelected()) return load();
  int row = model().selected;
  records_[row].assign(access_.buffer());
  model().rows[row] = makeRow(records_[row].get());
  model().changed();
  return true;
}

void KeyBrowse::reselectBuffer() {
  reselect_ = table::RecordCopy(access_.buffer(), access_.meta().recordSize);
  reselectSet_ = true;
}

bool KeyBrowse::takeEvent(const Event& e) {
  if (locator_ && e.kind == EventKind::Accepted && e.control == locator_->id) {
    if (e.hasValue) locator_->value = e.value;
    locatorText_ = clip(locator_->value);
    load();
    return true;
  }
  if (e.control != control_.id) return false;
  switch (e.kind) {
    case EventKind::ScrollDown:
      pageDown();
      return true;
    case EventKind::ScrollUp:
      pageUp();
      return true;
    case EventKind::NewSelection:
      select(e.row);
      return true;
    default:
      return false;
  }
}

}  // namespace vok::ui
