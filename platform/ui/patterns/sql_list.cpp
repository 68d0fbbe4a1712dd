/*
 * Builds one SELECT per page from the fetched fields, the filter, the locator text and the sort
 * order, and turns the result into record copies that PagedRows shows. Fields are declared before
 * columns, as a column names its field by number; the filter and sort setters only store their
 * values, and the next load reads with them. The ORDER BY, the select list and the page boundary
 * all rest on order(). Selecting a row copies its fetched fields into the access object's buffer,
 * which the list shares with its window.
 */
#include "platform/ui/patterns/sql_list.h"

#include <algorithm>
#include <stdexcept>

#include "platform/base/decimal.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/field_value.h"
#include "platform/table/sql_text.h"
#include "platform/ui/binding.h"
#include "platform/ui/message_window.h"

namespace vok::ui {

namespace {

// Text fields are searched by prefix in condition(); what is neither text nor date is searched as
// a number.
bool isText(const table::FieldMeta& f) {
  return f.type == table::FieldType::Text || f.type == table::FieldType::ZText;
}

}  // namespace

SqlList::SqlList(Window& window, Control& listControl, table::FileAccess& access, std::string alias)
    : PagedRows(window, listControl, access), alias_(std::move(alias)) {}

int SqlList::addSelectField(const table::MemberField& field) {
  return addFetched(field.indexIn(access_.meta(), access_.buffer()), -1);
}

int SqlList::addSelectField(const table::MemberField& field, table::KeyId key) {
  return addFetched(field.indexIn(access_.meta(), access_.buffer()), table::keyIndexOf(access_.meta(), key));
}

// The number returned is the position in fetched_, which addColumn expects: the first field added
// is 0.
int SqlList::addFetched(int field, int key) {
  fetched_.push_back({field, key});
  return static_cast<int>(fetched_.size()) - 1;
}

// at() throws on an unknown field number before anything is added, so columnFetched_ and
// columnDescending_ keep exactly one entry per shown column.
void SqlList::addColumn(std::string header, int fetched, std::string picture, int width, char align) {
  addShownColumn(std::move(header), fetched_.at(static_cast<std::size_t>(fetched)).field, std::move(picture),
                 width, align, true);
  columnFetched_.push_back(fetched);
  columnDescending_.push_back(false);
}

// The -1 marks a column without a table field: setSort ignores it, and order() and condition()
// pass over it.
void SqlList::addComputedColumn(std::string header, int width, char align) {
  addShownColumn(std::move(header), -1, {}, width, align, false);
  columnFetched_.push_back(-1);
  columnDescending_.push_back(false);
}

void SqlList::setWhereText(std::string condition, std::vector<db::Param> params) {
  where_ = std::move(condition);
  whereParams_ = std::move(params);
}

// Ends in setWhereText, so conditions and a text filter replace each other and are not combined. A
// table that does not match throws and leaves the present filter as it was.
void SqlList::setConditions(const table::TableMeta& table, const std::vector<table::Condition>& conditions) {
  // The list's table or one declared over the same rows (an alias with the same record).
  if (std::string_view(table.sqlName) != std::string_view(access_.meta().sqlName) ||
      table.recordSize != access_.meta().recordSize)
    throw std::invalid_argument(std::string("a filter on ") + table.label + " for a list of " +
                                access_.meta().label);
  std::vector<db::Param> params;
  std::string text = table::conditionSql(table, conditions, params);
  setWhereText(std::move(text), std::move(params));
}

// Stores the direction as given and reads nothing; flipping on a repeated header click is done in
// takeEvent. An unknown or computed column leaves the sort unchanged.
void SqlList::setSort(int column, bool descending) {
  if (column < 0 || column >= columnCount() || columnFetched_[column] < 0) return;
  if (column != sortColumn_) {
    // A change of sort column drops the search.
    locatorText_.clear();
    if (locator_) locator_->value.clear();
  }
  sortColumn_ = column;
  descending_ = descending;
  // Remembered per column, so that a return to this column by a header click restores its last
  // direction.
  columnDescending_[column] = descending;
  model().sortColumn = column;
  model().descending = descending;
}

LocatorControls declareLocator(Window& w, std::string picture, std::string clearText) {
  w.prompt("LocatorPrompt", "&Search:");
  Control& entry = w.entry("Locator", Binding(), std::move(picture));
  entry.tip = "Enter search data and press tab...";
  Control& clear = w.button("ClearLocator", std::move(clearText));
  return {entry, clear};
}

// Both controls are kept by address and must outlive the list. Without a clear button, takeEvent
// only watches the entry.
void SqlList::setLocator(Control& entry, Control* clearButton) {
  locator_ = &entry;
  clearLocator_ = clearButton;
}

void SqlList::setLocatorText(std::string text) {
  locatorText_ = clip(text);
  if (locator_) locator_->value = locatorText_;
  loadFromStart();
}

// Gives the sort column's key components, or its bare field without a key, followed by the
// identity key, which makes the order of rows with equal sort values definite. A computed sort
// column leaves the identity key alone.
std::vector<table::KeyComponent> SqlList::order() const {
  const auto& meta = access_.meta();
  std::vector<table::KeyComponent> out;
  // A field named twice keeps its first place and direction; a second mention could not change the
  // order.
  auto addUnique = [&](table::KeyComponent c) {
    if (std::none_of(out.begin(), out.end(), [&](auto& o) { return o.field == c.field; })) out.push_back(c);
  };
  if (sortColumn_ >= 0 && sortColumn_ < columnCount() && columnFetched_[sortColumn_] >= 0) {
    const Fetched& f = fetched_[columnFetched_[sortColumn_]];
    if (f.key >= 0)
      for (auto c : meta.keys[f.key].components) addUnique(c);
    else
      addUnique({static_cast<std::uint16_t>(f.field), false});
  }
  if (int id = meta.identityKey(); id >= 0)
    for (auto c : meta.keys[id].components) addUnique({c.field, false});
  // Every component flips, the identity too, so descending is the exact reverse of ascending: A
  // descending, B, ID becomes A, B descending, ID descending.
  if (descending_)
    for (auto& c : out) c.descending = !c.descending;
  return out;
}

// Order fields are added even when not fetched, because the next page's boundary is taken from the
// values in the loaded rows. readPage rebuilds this field sequence to read the result by position,
// so the two must change together.
std::string SqlList::selectList() const {
  const auto& meta = access_.meta();
  std::vector<int> fields;
  for (const auto& f : fetched_) fields.push_back(f.field);
  for (auto c : order()) fields.push_back(c.field);
  std::string out;
  std::vector<int> seen;
  for (int f : fields) {
    if (std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
    seen.push_back(f);
    if (!out.empty()) out += ',';
    out += table::quoted(alias_) + "." + table::quoted(meta.fields[f].name);
  }
  return out;
}

// Appends values to params in the order their question marks appear in the text; the caller adds
// its own text and values after these.
std::string SqlList::condition(std::vector<db::Param>& params) const {
  std::string out;
  if (!where_.empty()) {
    // The brackets keep an OR inside the filter from escaping the AND terms that follow: (X OR Y)
    // AND Z.
    out = "(" + where_ + ")";
    params.insert(params.end(), whereParams_.begin(), whereParams_.end());
  }
  if (!locatorText_.empty() && sortColumn_ >= 0 && sortColumn_ < columnCount() &&
      columnFetched_[sortColumn_] >= 0) {
    const auto& meta = access_.meta();
    const auto& f = meta.fields[fetched_[columnFetched_[sortColumn_]].field];
    std::string col = table::quoted(alias_) + "." + table::quoted(f.name);
    std::string term;
    const std::string& picture = columnPicture(sortColumn_);
    if (f.type == table::FieldType::Date) {
      // Text that reads as a whole date matches that day exactly; other text falls through to the
      // prefix search below.
      auto d = deformatDate(locatorText_, picture.empty() ? "@D6" : picture);
      if (d && d->value() > 0) {
        term = col + " = ?";
        params.emplace_back(d->toSql());
      }
    } else if (!isText(f)) {
      auto n = deformatNumber(locatorText_, "@N-30.9");
      // Zero or text that is no number gives no term, so the locator then filters nothing.
      if (n && !n->isZero()) {
        term = col + " = ?";
        params.emplace_back(n->toString());
      }
    }
    if (term.empty() && (isText(f) || f.type == table::FieldType::Date)) {
      term = col + " LIKE ?";  // the default escape character, '\'
      params.emplace_back(db::likeLiteral(locatorText_) + "%");
    }
    if (!term.empty()) out += (out.empty() ? "" : " AND ") + term;
  }
  return out;
}

// Reads one page in the given direction. After and Before start from the last or first loaded row
// and so need loaded rows; From needs a non-null `from`. On failure the error is shown and the
// loaded rows stay as they were.
bool SqlList::readPage(Page direction, const table::RecordCopy* from) {
  const auto& meta = access_.meta();
  ListModel& m = model();
  auto ord = order();
  // The list's order is dressed as a key so that keyPage and keyOrder can work from it; the key
  // only points into `ord`, which must live as long.
  table::KeyMeta key{"list order",
                     "list order",
                     table::KeyKind::Unique,
                     false,
                     false,
                     false,
                     0,
                     std::span<const table::KeyComponent>(ord)};
  std::vector<db::Param> params;
  std::string where = condition(params);
  std::string orderBy;
  const bool backwards = direction == Page::Before || direction == Page::Last;
  const bool fromBoundary = direction == Page::After || direction == Page::Before;
  if (fromBoundary || direction == Page::From) {
    const table::RecordCopy& boundary = direction == Page::From    ? *from
                                        : direction == Page::After ? records_.back()
                                                                   : records_.front();
    // keyPage adds its values behind those of condition(), so its text must also stand behind the
    // filter's.
    table::KeyPage after =
        table::keyPage(meta, key, direction == Page::Before, direction == Page::From, boundary.get(), params);
    where = where.empty() ? after.where : where + " AND " + after.where;
    orderBy = after.order;
  }
  // One row more than the page is asked for, only to learn whether the list goes on: 20 rows give
  // LIMIT 21, and a 21st row sets `more` and is dropped.
  int page = std::max(1, m.pageRows);
  std::string sql =
      "SELECT " + selectList() + " FROM " + table::quoted(meta.sqlName) + " AS " + table::quoted(alias_);
  if (!where.empty()) sql += " WHERE " + where;
  sql += " ORDER BY " + (orderBy.empty() ? table::keyOrder(meta, key, backwards) : orderBy);
  sql += " LIMIT " + std::to_string(page + 1);
  // Kept before the statement runs, so a failed read can be inspected too.
  lastSql_ = sql;
  lastParams_ = params;

  db::Statement st;
  if (!st.run(sql, params)) {
    showSqlError(st.error());
    return false;
  }
  // The same fields in the same order as selectList(): entry i here is result column i + 1.
  std::vector<int> fields;
  {
    std::vector<int> seen;
    for (const auto& f : fetched_) fields.push_back(f.field);
    for (auto c : ord) fields.push_back(c.field);
    for (int f : fields)
      if (std::find(seen.begin(), seen.end(), f) == seen.end()) seen.push_back(f);
    fields = seen;
  }
  std::vector<table::RecordCopy> rows;
  bool more = false;
  while (st.fetch()) {
    if (static_cast<int>(rows.size()) == page) {
      more = true;
      break;
    }
    table::RecordCopy r(meta.recordSize);
    // Fields outside the select list hold their cleared values in the row copies.
    table::clearRecord(r.get(), meta);
    for (std::size_t i = 0; i < fields.size(); ++i)
      table::setFieldFromText(r.get(), meta.fields[fields[i]], st.text(static_cast<int>(i) + 1));
    rows.push_back(std::move(r));
  }
  st.closeCursor();
  // Backward pages are read from the far end. With rows 1 to 50 and a page of 10, the last page
  // reads 50 down to 40, drops 40 and is turned round to 41 to 50.
  if (backwards) std::reverse(rows.begin(), rows.end());
  if (fromBoundary && rows.empty()) return true;  // nothing further: stay

  // Before the first page and after the last nothing more; a page from a row (not the
  // first page's first) has rows before it.
  const bool moreBefore = direction == Page::First                              ? false
                          : direction == Page::After || direction == Page::From ? true
                                                                                : more;
  // A page before the loaded one has that one after it; `more` there speaks of the rows in front.
  const bool moreAfter = direction == Page::Last ? false : direction == Page::Before ? true : more;
  // An empty last page gives -1, no selection.
  const int selected = direction == Page::Last ? static_cast<int>(rows.size()) - 1 : 0;
  showRows(std::move(rows), moreBefore, moreAfter, selected);
  return true;
}

// Looks for the row to keep on the first page, then on a page starting at that row, and otherwise
// settles for the first row. Without an identity key the search is skipped.
bool SqlList::load() {
  table::RecordCopy keep;
  const bool wantKeep = takeRowToKeep(keep);
  if (!readPage(Page::First, nullptr)) return false;
  if (wantKeep && access_.meta().identityKey() >= 0) {
    const int row = rowOf(keep);
    if (row >= 0) model().selected = row;
    // A row further down stays selected: the page starts at it. A row no longer in the
    // list leaves the first page, its first row selected.
    if (row < 0 && model().moreAfter && readPage(Page::From, &keep) && rowOf(keep) != 0)
      readPage(Page::First, nullptr);
  }
  // Going through select() also brings the buffer into line with the selected row.
  if (hasSelection()) select(model().selected);
  return true;
}

bool SqlList::loadFromStart() {
  model().selected = -1;  // a new order or search shows its first rows, not the old row
  // The row to keep is taken and dropped, as this load selects by position.
  table::RecordCopy spent;
  (void)takeRowToKeep(spent);
  if (!readPage(Page::First, nullptr)) return false;
  if (hasSelection()) select(model().selected);
  return true;
}

bool SqlList::loadEnd(bool last) {
  if (!last) return loadFromStart();
  table::RecordCopy spent;
  (void)takeRowToKeep(spent);
  if (!readPage(Page::Last, nullptr)) return false;
  if (hasSelection()) select(model().selected);
  return true;
}

// Only the fetched fields reach the buffer; its other fields, an unfetched identity key among
// them, keep their former values. Use fetchSelected for the whole row.
bool SqlList::select(int row) {
  if (row < 0 || row >= static_cast<int>(records_.size())) return false;
  model().selected = row;
  // The fetched fields of the row go into the table's buffer, which the buttons use.
  const auto& meta = access_.meta();
  for (const auto& f : fetched_)
    table::copyField(access_.buffer(), meta.fields[f.field], records_[row].get(), meta.fields[f.field]);
  return true;
}

// Leaves `record` untouched but overwrites the access buffer: the identity values go in before the
// fetch, even when the fetch then fails. Without an identity key it answers false at once.
bool SqlList::readOne(table::RecordCopy& record) {
  const auto& meta = access_.meta();
  int id = meta.identityKey();
  if (id < 0) return false;
  // Fetch by the identity key through the access object, keeping its own buffer.
  for (auto c : meta.keys[id].components)
    table::copyField(access_.buffer(), meta.fields[c.field], record.get(), meta.fields[c.field]);
  return access_.tryFetch({meta.index, static_cast<std::uint16_t>(id)}) == Level::Benign;
}

bool SqlList::fetchSelected() {
  if (!hasSelection()) return false;
  return readOne(records_[model().selected]);
}

bool SqlList::refreshSelected() {
  if (!hasSelection()) return false;
  int row = model().selected;
  // readOne has already put key values into the buffer when it fails, so the old content is put
  // back before the whole list is loaded again.
  table::RecordCopy saved(access_.buffer(), access_.meta().recordSize);
  if (!readOne(records_[row])) {
    saved.copyTo(access_.buffer());
    return load();
  }
  // From here this row's copy holds all its fields, not just those the page read.
  records_[row].assign(access_.buffer());
  showRowAgain(row);
  return true;
}

// Handles the locator entry, its clear button and header clicks, each ending in a read from the
// start; the rest goes to takeListEvent.
bool SqlList::takeEvent(const Event& e) {
  if (locator_ && e.kind == EventKind::Accepted && e.control == locator_->id) {
    setLocatorText(e.hasValue ? e.value : locator_->value);
    return true;
  }
  if (clearLocator_ && e.kind == EventKind::Accepted && e.control == clearLocator_->id) {
    setLocatorText({});
    if (locator_) window_.focus = locator_->id;
    return true;
  }
  if (e.control == control_.id && e.kind == EventKind::HeaderClicked) {
    // A click on the sorted column flips it; another column takes its own last direction. Column 1
    // left descending comes back descending after a visit to column 2. A computed column keeps the
    // sort, and the list is just read again.
    if (e.column == sortColumn_)
      setSort(e.column, !descending_);
    else if (e.column >= 0 && e.column < columnCount())
      setSort(e.column, columnDescending_[e.column]);
    loadFromStart();
    return true;
  }
  return takeListEvent(e);
}

void SqlList::showSqlError(const db::DbError& e) {
  // A lost connection was told once already, through the connection's prompt, in words
  // of its own: the driver's text would say nothing more.
  if (db::connectionLost(e)) return;
  message("The list could not be read. " + db::plainReason(e), "SQL Error...", Icon::Exclamation);
}

}  // namespace vok::ui
