/*
 * Reads a table one page at a time in key order and hands the rows to the base list as record
 * copies. Loading, paging and jumping to an end meet in readPage, which seeds the record buffer
 * with a start position, walks until the page is full or the range ends, and then restores the
 * buffer. The range shapes the start and stops the walk, while the locator text shapes only the
 * start. Selecting a row copies it back into the buffer, where the code that updates records
 * expects it.
 */
#include "platform/ui/patterns/key_browse.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/base/text_util.h"
#include "platform/table/field_value.h"

namespace vok::ui {

KeyBrowse::KeyBrowse(Window& window, Control& listControl, table::FileAccess& access, table::KeyId key)
    : PagedRows(window, listControl, access), key_(key) {}

void KeyBrowse::addColumn(std::string header, const table::MemberField& field, std::string picture, int width,
                          char align) {
  addShownColumn(std::move(header), field.indexIn(access_.meta(), access_.buffer()), std::move(picture),
                 width, align, false);
}

void KeyBrowse::addComputedColumn(std::string header, int width) {
  addShownColumn(std::move(header), -1, {}, width, 'L', false);
}

void KeyBrowse::setRange(int components) {
  rangeComponents_ = components;
  // A copy of the whole buffer, so that later reads into the buffer do not shift the range.
  range_ = table::RecordCopy(access_.buffer(), access_.meta().recordSize);
}

void KeyBrowse::setLocator(Control& entry) { locator_ = &entry; }

// Without a range the loop compares nothing and every row belongs. Under a key that ignores case,
// text is compared in upper case, so rows of "abc" and "ABC" fall in the same range.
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

bool KeyBrowse::readPage(Page page, const table::RecordCopy* from) {
  const auto& meta = access_.meta();
  // Paging on starts from the edge rows of the page now held, so records_ must not be empty here.
  if (page == Page::After) from = &records_.back();
  if (page == Page::Before) from = &records_.front();
  const bool backwards = page == Page::Before || page == Page::Last;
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
    // The locator fills the key component right after the range: with a range of one component,
    // the second. When the range uses up the whole key, the text is ignored.
    if (!locatorText_.empty() && rangeComponents_ < static_cast<int>(key.components.size()))
      table::setFieldFromText(start.get(), meta.fields[key.components[rangeComponents_].field], locatorText_);
  }
  start.copyTo(access_.buffer());
  if (!from && rangeComponents_ == 0 && locatorText_.empty())
    access_.set(key_);
  else
    access_.setFrom(key_);
  const int pageRows = std::max(1, model().pageRows);
  std::vector<table::RecordCopy> rows;
  bool more = false;
  bool skipFirst = from != nullptr;  // the boundary row itself is on the page before
  while ((backwards ? access_.previous() : access_.next()) == Level::Benign) {
    if (!inRange(access_.buffer())) break;
    if (skipFirst) {
      skipFirst = false;
      // Only the first row read is compared with the boundary. If that row has been deleted
      // meanwhile, the first one read is new and is kept.
      if (std::memcmp(access_.buffer(), start.get(), meta.recordSize) == 0) continue;
    }
    // One row past a full page is read but not kept: with 10 rows to a page, an 11th in range only
    // shows that there are more.
    if (static_cast<int>(rows.size()) == pageRows) {
      more = true;
      break;
    }
    rows.emplace_back(access_.buffer(), meta.recordSize);
  }
  saved.copyTo(access_.buffer());
  if (backwards) std::reverse(rows.begin(), rows.end());
  // Nothing lies beyond the boundary, so the page and its model stay untouched; callers see this
  // from the unchanged version.
  if (from && rows.empty()) return true;
  // Read back from the end: nothing after it; read on from a boundary: something before.
  const bool moreAfter = backwards ? from != nullptr : more;
  const bool moreBefore = backwards ? more : from != nullptr;
  showRows(std::move(rows), moreBefore, moreAfter, 0);
  return true;
}

bool KeyBrowse::load() {
  table::RecordCopy keep;
  const bool wantKeep = takeRowToKeep(keep);
  if (!readPage(Page::First, nullptr)) return false;
  if (wantKeep)
    if (int row = rowOf(keep); row >= 0) model().selected = row;
  // readPage put the buffer back as it was, so the selected row has to be copied in again.
  if (hasSelection()) select(model().selected);
  return true;
}

bool KeyBrowse::loadEnd(bool last) {
  table::RecordCopy spent;
  (void)takeRowToKeep(spent);  // an end is asked for: no earlier row to keep
  if (!last || rangeComponents_ > 0 || !locatorText_.empty()) {
    if (!readPage(Page::First, nullptr)) return false;
    // The last page of a range (a parent's rows, a few pages at most): page to it.
    while (last && model().moreAfter) {
      // A page that brings nothing new ends the loop, which would otherwise run on while moreAfter
      // stays true.
      const auto before = model().version();
      if (!pageDown() || model().version() == before) break;
    }
  } else if (!readPage(Page::Last, nullptr)) {  // the whole table: read back from its end
    return false;
  }
  if (!records_.empty()) select(last ? static_cast<int>(records_.size()) - 1 : 0);
  return true;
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
  // Without an identity key the row cannot be looked up again, and the page's copy stands. With
  // one, the fetch uses the key values just copied into the buffer.
  if (id < 0) return true;
  return access_.tryFetch({meta.index, static_cast<std::uint16_t>(id)}) == Level::Benign;
}

bool KeyBrowse::refreshSelected() {
  // With no selection, or a row that can no longer be fetched, the whole list is read again.
  if (!fetchSelected()) return load();
  int row = model().selected;
  records_[row].assign(access_.buffer());
  showRowAgain(row);
  return true;
}

bool KeyBrowse::takeEvent(const Event& e) {
  if (locator_ && e.kind == EventKind::Accepted && e.control == locator_->id) {
    if (e.hasValue) locator_->value = e.value;
    // Empty text removes the locator, and the list starts again at the beginning of its range.
    locatorText_ = clip(locator_->value);
    load();
    return true;
  }
  return takeListEvent(e);
}

}  // namespace vok::ui
