#include "platform/web/list_engine.h"

#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "platform/db/statement.h"
#include "platform/web/form_instance.h"
#include "platform/web/html.h"

namespace vok::web {

namespace list_detail {

std::string fieldName(const table::TableMeta& table, int field) {
  return std::string(table.prefix) + ":" + columnName(table, field);
}

std::string columnName(const table::TableMeta& table, int field) {
  return table.fields[static_cast<std::size_t>(field)].name;
}

std::string sortExpression(const table::TableMeta& table, int field) {
  const auto type = table.fields[static_cast<std::size_t>(field)].type;
  const std::string column = columnName(table, field);
  return type == table::FieldType::Text || type == table::FieldType::ZText ? "UPPER(" + column + ")" : column;
}

ListColumn fieldColumn(std::string caption, const table::TableMeta& table, int field, int sort,
                       std::string_view tipWords, bool rightJustify,
                       std::function<std::string(std::string_view)> format) {
  ListColumn c;
  c.caption = std::move(caption);
  c.field = fieldName(table, field);
  c.column = columnName(table, field);
  c.sortNumber = sort;
  c.sortExpression = sortExpression(table, field);
  if (!tipWords.empty()) c.tip = "Click here to sort by " + std::string(tipWords);
  c.rightJustify = rightJustify;
  c.format = std::move(format);
  return c;
}

ListColumn joinedColumn(std::string caption, std::string name, const table::TableMeta& table,
                        const std::vector<int>& fields, std::function<std::string(std::string_view)> format) {
  ListColumn c;
  c.caption = std::move(caption);
  c.field = std::move(name);
  c.column = "CONCAT_WS('|'";
  for (int f : fields) c.column += ", IFNULL(" + columnName(table, f) + ", '')";
  c.column += ")";
  c.format = std::move(format);
  c.sortable = false;
  return c;
}

}  // namespace list_detail

void ListDecl::sameRecord(const table::TableMeta& other) const {
  if (record != &other)
    throw std::invalid_argument(std::string("a list of ") + (record ? record->label : "no record") +
                                " declared by fields of " + other.label);
}

ListColumn onPhone(ListColumn column) {
  column.onPhone = true;
  return column;
}

namespace {
constexpr std::string_view kListLineEnd = "\r\n";
constexpr std::size_t kPhoneColumnsByDefault = 2;

// Whether column `i` shows on a phone: as the list marks its columns, else its first two.
bool shownOnPhone(const ListDecl& l, std::size_t i) {
  bool marked = false;
  for (const auto& c : l.columns) marked = marked || c.onPhone;
  return marked ? l.columns[i].onPhone : i < kPhoneColumnsByDefault;
}

// The class that leaves a column out on a narrow screen (none for one that shows).
std::string wideOnly(const ListDecl& l, std::size_t i) {
  return shownOnPhone(l, i) ? "" : " class=\"vok-wide\"";
}

// The sort the request asks, else the one the session kept (a refresh keeps the order).
int sortNumberOf(const RequestContext& ctx, const ListDecl& l) {
  const std::string name = l.procedure + "_sort";
  const std::string v = ctx.hasValue(name) ? ctx.value(name) : ctx.sessionValue(name);
  if (v.empty() || v.size() > 4) return 0;
  int n = std::atoi(v.c_str());
  for (const auto& c : l.columns)
    if (c.sortNumber == std::abs(n) && c.sortable) return n;
  return 0;
}

std::string cellId(const ListDecl& l, const ListColumn& c, std::string_view key) {
  return l.procedure + "_" + c.field + "_" + std::string(key);
}
}  // namespace

std::string ListEngine::orderFor(const ListDecl& l, int n) {
  std::string order;
  for (const auto& c : l.columns)
    if (n != 0 && c.sortNumber == std::abs(n) && c.sortable)
      order = c.sortExpression + (n < 0 ? " DESC" : "");
  if (order.empty()) order = l.defaultOrder;
  for (const auto& u : l.uniqueColumns) {
    // A column the order already names is not named twice.
    const std::string lowerOrder = lowerAscii(order);
    bool named = false;
    std::size_t at = 0;
    const std::string lu = lowerAscii(u);
    while ((at = lowerOrder.find(lu, at)) != std::string::npos) {
      const bool startOk = at == 0 || lowerOrder[at - 1] == ' ' || lowerOrder[at - 1] == ',';
      const std::size_t end = at + lu.size();
      const bool endOk = end == lowerOrder.size() || lowerOrder[end] == ' ' || lowerOrder[end] == ',';
      named = named || (startOk && endOk);
      at = end;
    }
    if (!named) order += (order.empty() ? "" : ", ") + u;
  }
  return order;
}

namespace {

// The form a lookup goes back to: a page of this portal named in the request.
std::string lookupFrom(const RequestContext& ctx) {
  if (!ctx.hasValue("LookupField")) return {};
  const std::string from = ctx.value("LookupFrom");
  if (!RequestContext::plainPageName(from) || !ctx.routes().find(from)) return {};
  return from;
}

void hiddenInput(RequestContext& ctx, std::string_view name, std::string_view value,
                 bool selectedKey = false) {
  ctx.raw("<input type=\"hidden\" name=\"");
  ctx.text(name);
  ctx.raw("\" value=\"");
  ctx.text(value);
  ctx.raw(selectedKey ? "\" data-selected-key=\"1\" />" : "\" />");
}

// A button of the list. `embedded`: a record button of a list inside another form, a
// plain button whose request the page script makes (no form element may stand inside
// the embedding one); otherwise a submit button of its own form.
void listButton(RequestContext& ctx, bool embedded, std::string_view name, std::string_view value,
                std::string_view text, std::string_view confirm = {}) {
  ctx.raw(embedded ? "<button type=\"button\" class=\"MainButton\" data-record=\""
                   : "<button type=\"submit\" class=\"MainButton\" name=\"");
  ctx.text(name);
  ctx.raw("\" value=\"");
  ctx.text(value);
  ctx.raw("\"");
  if (!confirm.empty()) {
    ctx.raw(" data-confirm=\"");
    ctx.text(confirm);
    ctx.raw("\"");
  }
  ctx.raw(">");
  ctx.text(text);
  ctx.raw("</button>");
}

void button(RequestContext& ctx, std::string_view name, std::string_view value, std::string_view text,
            std::string_view confirm = {}) {
  listButton(ctx, false, name, value, text, confirm);
}

void embeddedButton(RequestContext& ctx, std::string_view name, std::string_view value, std::string_view text,
                    std::string_view confirm = {}) {
  listButton(ctx, true, name, value, text, confirm);
}

// The request values the declaration carries that this request has ("a=1&b=2").
std::string carriedText(const RequestContext& ctx, const ListDecl& l) {
  std::string carried;
  for (const auto& name : l.carry)
    if (ctx.hasValue(name))
      carried += (carried.empty() ? "" : "&") + urlEncode(name) + "=" + urlEncode(ctx.value(name));
  return carried;
}

// The carried values as hidden inputs of a record button's form.
void carriedInputs(RequestContext& ctx, const ListDecl& l) {
  for (const auto& name : l.carry)
    if (ctx.hasValue(name)) hiddenInput(ctx, name, ctx.value(name));
}

// The same bar for a list inside another form: the form to open, the key field, the list
// and the values it carries are data of the bar; the key is the table's selected row
// when pressed.
void embeddedRecordButtons(RequestContext& ctx, const ListDecl& l, bool haveRows) {
  ctx.raw("<div id=\"" + l.procedure +
          "_update_b\" class=\"nt-button-bar\" data-embedded=\"1\" data-list=\"" + lowerAscii(l.procedure) +
          "\" data-form=\"" + escapeHtml(l.formPage) + "\" data-key=\"" + escapeHtml(l.keyField) + "\"");
  if (const std::string carried = carriedText(ctx, l); !carried.empty()) {
    ctx.raw(" data-carry=\"");
    ctx.text(carried);
    ctx.raw("\"");
  }
  ctx.raw(">");
  if (!l.insertText.empty()) embeddedButton(ctx, "Insert_btn", "Insert", l.insertText);
  if (haveRows && !l.copyText.empty()) embeddedButton(ctx, "Copy_btn", "Copy", l.copyText);
  if (haveRows && !l.changeText.empty()) embeddedButton(ctx, "Change_btn", "Change", l.changeText);
  if (haveRows && !l.viewText.empty()) embeddedButton(ctx, "View_btn", "View", l.viewText);
  if (haveRows && !l.deleteText.empty())
    embeddedButton(ctx, "Delete_btn", "Delete", l.deleteText, l.deleteQuestion);
  ctx.raw("</div>" + std::string(kListLineEnd));
}

// Whether the list stands inside another form's element: on a full request as the
// request says (and kept), on a partial one as the session kept it.
bool embeddedIn(RequestContext& ctx, const ListDecl& l) {
  const std::string noForm = l.procedure + ":NoForm";
  const std::string formName = l.procedure + ":FormName";
  if (ctx.ajax) return ctx.sessionValue(noForm) == "1";
  const std::string embedding = ctx.value("_embeddingForm");
  const bool embedded = !embedding.empty() || ctx.value(noForm) == "1";
  ctx.setSessionValue(noForm, embedded ? "1" : "0");
  ctx.setSessionValue(formName, embedded ? (embedding.empty() ? ctx.value(formName) : embedding + "_frm")
                                         : l.procedure + "_frm");
  return embedded;
}

// The record form's buttons below the table.
void recordButtons(RequestContext& ctx, const ListDecl& l, const std::string& selected, bool haveRows,
                   bool embedded, std::string_view area = "_update_b") {
  if (embedded) {
    embeddedRecordButtons(ctx, l, haveRows);
    return;
  }
  ctx.raw("<div id=\"" + l.procedure + std::string(area) + "\" class=\"nt-button-bar\"");
  // With the page script the form opens in a dialog over the list, which is refreshed
  // in place after a save ("P_refresh", "P_row"); the buttons alone open it as a page.
  if (ctx.site().formPopups && !l.formAsPage)
    ctx.raw(" data-popup-form=\"1\" data-list=\"" + lowerAscii(l.procedure) + "\"");
  ctx.raw(">");
  ctx.raw("<form method=\"get\" action=\"" + escapeHtml(l.formPage) + "\" class=\"nt-inline\">");
  hiddenInput(ctx, l.keyField, selected, true);
  carriedInputs(ctx, l);
  if (!l.insertText.empty()) button(ctx, "Insert_btn", "Insert", l.insertText);
  if (haveRows && !l.copyText.empty()) button(ctx, "Copy_btn", "Copy", l.copyText);
  if (haveRows && !l.changeText.empty()) button(ctx, "Change_btn", "Change", l.changeText);
  if (haveRows && !l.viewText.empty()) button(ctx, "View_btn", "View", l.viewText);
  ctx.raw("</form>");
  if (haveRows && !l.deleteText.empty()) {
    // Deleting changes data: a POST with the session's token.
    ctx.raw("<form method=\"post\" action=\"" + escapeHtml(l.formPage) + "\" class=\"nt-inline\">");
    hiddenInput(ctx, "_token", ctx.token());
    hiddenInput(ctx, l.keyField, selected, true);
    carriedInputs(ctx, l);
    button(ctx, "Delete_btn", "Delete", l.deleteText, l.deleteQuestion);
    ctx.raw("</form>");
  }
  ctx.raw("</div>" + std::string(kListLineEnd));
}

// A heading without a sort link.
void plainHeading(RequestContext& ctx, std::string_view caption, const std::string& attributes = {}) {
  ctx.raw("<th" + attributes + ">");
  ctx.text(caption);
  ctx.raw("</th>" + std::string(kListLineEnd));
}

// A row's own change button: the record form opened on that row (a dialog over the list
// with the page script, as the record buttons do), keyed by the row alone.
void rowChangeButton(RequestContext& ctx, const ListDecl& l, const std::string& key) {
  ctx.raw("<td><div id=\"");
  ctx.text(divisionId(l.procedure + "_change_" + key));
  ctx.raw("\" class=\"nt-row-button\"");
  if (ctx.site().formPopups) ctx.raw(" data-popup-form=\"1\" data-list=\"" + lowerAscii(l.procedure) + "\"");
  ctx.raw("><form method=\"get\" action=\"" + escapeHtml(l.formPage) + "\" class=\"nt-inline\">");
  hiddenInput(ctx, l.keyField, key);
  carriedInputs(ctx, l);
  ctx.raw(
      "<button type=\"submit\" class=\"MainButton nt-small-button\" name=\"Change_btn\" value=\"Change\" "
      "title=\"Click here to Change this record\">");
  ctx.text(l.rowChangeText);
  ctx.raw("</button></form></div></td>" + std::string(kListLineEnd));
}

// The declaration's filter; conditions on another table than the list's are a fault of
// the declaration, refused as the desktop lists refuse them.
std::optional<ListFilter> filterOf(RequestContext& ctx, const ListDecl& l) {
  auto filter = l.filter ? l.filter(ctx) : std::optional<ListFilter>(ListFilter{});
  if (filter && filter->table && std::string_view(filter->table->sqlName) != l.table)
    throw std::invalid_argument(std::string("a filter on ") + filter->table->label + " for the list " +
                                l.procedure);
  return filter;
}

struct Row {
  std::string key;
  std::vector<std::string> cells;
};

// The condition of the rows the session may see (`key`: that one row); nullopt when
// the declaration cannot build it yet.
std::optional<ListFilter> visibleRows(RequestContext& ctx, const ListDecl& l, const std::string* key) {
  auto filter = filterOf(ctx, l);
  if (!filter) return filter;
  if (key) {
    filter->sql = (filter->sql.empty() ? std::string() : "(" + filter->sql + ") AND ") + l.keyColumn + " = ?";
    filter->params.emplace_back(*key);
  }
  return filter;
}

std::string whereOf(const ListFilter& f) { return f.sql.empty() ? std::string() : " WHERE " + f.sql; }

// How many rows the filter lets the session see.
std::size_t countRows(const ListDecl& l, const ListFilter& f) {
  db::Statement st;
  if (!st.run("SELECT COUNT(*) FROM " + l.table + whereOf(f), f.params) || !st.fetch()) return 0;
  return static_cast<std::size_t>(st.integer(1).value_or(0));
}

// The rows of one page (from row `offset`, at most `limit`) in the sort's order.
std::vector<Row> readRows(const ListDecl& l, const ListFilter& f, int sort, std::size_t offset,
                          std::size_t limit) {
  std::vector<Row> rows;
  std::string sql = "SELECT " + l.keyColumn;
  for (const auto& c : l.columns) sql += ", " + c.column;
  sql += " FROM " + l.table + whereOf(f) + " ORDER BY " + ListEngine::orderFor(l, sort) + " LIMIT " +
         std::to_string(limit) + " OFFSET " + std::to_string(offset);
  db::Statement st;
  // A read error ends the rows like the end of the table: the list is shorter.
  if (st.run(sql, f.params))
    while (st.fetch()) {
      Row r;
      r.key = std::string(clipRight(st.text(1).value_or("")));
      for (std::size_t i = 0; i < l.columns.size(); ++i) {
        std::string cell = st.text(static_cast<int>(i) + 2).value_or("");
        r.cells.push_back(l.columns[i].format ? l.columns[i].format(cell) : cell);
      }
      rows.push_back(std::move(r));
    }
  return rows;
}

// One cell's division (its id names the list, the column and the row).
void writeCell(RequestContext& ctx, const ListDecl& l, const ListColumn& c, const Row& r, std::size_t i) {
  ctx.raw("<div id=\"");
  ctx.text(divisionId(cellId(l, c, r.key)));
  ctx.raw("\">");
  std::string_view cell = r.cells[i];
  while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
  ctx.text(clipRight(cell));
  ctx.raw("</div>");
}

// A row refresh: the cells of the row named in the request, each on its own (the page
// script swaps them in by id); nothing when the session may not see the row.
bool writeRowCells(RequestContext& ctx, const ListDecl& l) {
  const std::string key = ctx.value(l.keyField);
  if (key.empty()) return false;
  auto filter = visibleRows(ctx, l, &key);
  if (!filter) return false;
  bool wrote = false;
  for (const auto& r : readRows(l, *filter, 0, 0, 1)) {
    for (std::size_t i = 0; i < l.columns.size(); ++i) writeCell(ctx, l, l.columns[i], r, i);
    wrote = true;
  }
  return wrote;
}

// A short fingerprint of a filter, kept in the session to see when it changes.
std::string filterMark(const ListFilter& f) {
  std::string mark = f.sql;
  for (const auto& p : f.params) {
    mark += '\x1f';
    switch (p.kind()) {
      case db::Param::Kind::Integer:
        mark += std::to_string(p.integer());
        break;
      case db::Param::Kind::Text:
        mark += p.text();
        break;
      case db::Param::Kind::Real:
        mark += std::to_string(p.real());
        break;
      case db::Param::Kind::Null:
        break;
    }
  }
  return std::to_string(std::hash<std::string>{}(mark));
}

// The page the request asks, else the one the session kept; the first page after a new
// sort or a changed filter. Counted from 1, at most `pages`.
std::size_t pageNumberOf(RequestContext& ctx, const ListDecl& l, const ListFilter& f, std::size_t pages) {
  const std::string name = l.procedure + "_page";
  const std::string markName = l.procedure + "_Filter";
  const std::string mark = filterMark(f);
  const bool sameRows = ctx.sessionValue(markName) == mark;
  ctx.setSessionValue(markName, mark);
  std::string v;
  if (ctx.hasValue(name))
    v = ctx.value(name);
  else if (sameRows && !ctx.hasValue(l.procedure + "_sort"))
    v = ctx.sessionValue(name);
  if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) return 1;
  const std::size_t n = std::stoul(v);
  return n < 1 ? 1 : (n > pages ? pages : n);
}

// The bar below a paged table: which rows of how many, and the ways to the other pages.
void pagingBar(RequestContext& ctx, const ListDecl& l, std::size_t page, std::size_t pages, std::size_t size,
               std::size_t shown, std::size_t total, const std::string& keep) {
  const std::string& p = l.procedure;
  ctx.raw("<div id=\"" + divisionId(p + "_nav") + "\" class=\"nt-browse-nav\" data-total=\"" +
          std::to_string(total) + "\" data-page=\"" + std::to_string(page) + "\" data-pages=\"" +
          std::to_string(pages) + "\"><span class=\"nt-browse-count\">");
  const std::size_t first = total == 0 ? 0 : (page - 1) * size + 1;
  ctx.text("Rows " + std::to_string(first) + " to " + std::to_string(first == 0 ? 0 : first + shown - 1) +
           " of " + std::to_string(total));
  ctx.raw("</span>");
  if (pages > 1) {
    struct Step {
      const char* id;
      const char* text;
      const char* hint;
      std::size_t to;
      bool on;
    } steps[] = {
        {"first_btn", "First", "Click here to go to the First page in the list", 1, page > 1},
        {"previous_btn", "Previous", "Click here to go to the Previous page in the list", page - 1, page > 1},
        {"next_btn", "Next", "Click here to go to the Next page in the list", page + 1, page < pages},
        {"last_btn", "Last", "Click here to go to the Last page in the list", pages, page < pages},
    };
    for (const auto& s : steps) {
      if (!s.on) {
        ctx.raw(std::string(" <span class=\"MainButton nt-disabled\">") + s.text + "</span>");
        continue;
      }
      ctx.raw(std::string(" <a class=\"MainButton\" id=\"") + lowerAscii(p) + "_" + s.id + "\" href=\"" +
              escapeHtml(p) + "?" + urlEncode(p + "_page") + "=" + std::to_string(s.to) + escapeHtml(keep) +
              "\" title=\"" + s.hint + "\">" + s.text + "</a>");
    }
  }
  ctx.raw("</div>" + std::string(kListLineEnd));
}

}  // namespace

void ListEngine::draw(RequestContext& ctx, const ListDecl& l) {
  if (l.loginRequired && !ctx.loggedIn()) return;
  if (l.allowed && !l.allowed(ctx)) {
    ctx.status = 403;
    ctx.raw("<div class=\"alert\">");
    ctx.text("You are not permitted to use this page.");
    ctx.raw("</div>");
    return;
  }
  const std::string& p = l.procedure;
  if (ctx.hasValue("_GetSecwinSettings")) {
    // The access settings' question: answered in request values, nothing written.
    ctx.setValue("Secwin_" + p + "AccessGroupsArray", "1");
    ctx.setValue("Secwin_AccessWindowName", p);
    return;
  }
  const bool embedded = embeddedIn(ctx, l);
  const int sort = sortNumberOf(ctx, l);
  ctx.setSessionValue(p + "_sort", std::to_string(sort));
  for (const auto& c : l.columns)
    if (sort != 0 && c.sortNumber == std::abs(sort) && !c.locatorPicture.empty())
      ctx.setSessionValue(p + "_LocatorPic", c.locatorPicture);
  const std::string from = embedded ? std::string() : lookupFrom(ctx);
  const std::string lookupField = from.empty() ? std::string() : ctx.value("LookupField");
  // In lookup mode the calling field's value chooses the row first.
  std::string current = ctx.hasValue(l.keyField) ? ctx.value(l.keyField) : ctx.sessionValue(l.keyField);
  if (!lookupField.empty() && ctx.hasSessionValue(lookupField))
    current = std::string(clipRight(ctx.sessionValue(lookupField)));

  ctx.raw("<div id=\"" + divisionId(p) + "\" class=\"adiv\"");
  // The page script asks an embedded list again in place (a sort, a page) rather than
  // leaving the embedding form's page.
  if (embedded) ctx.raw(" data-embedded-list=\"" + lowerAscii(p) + "\"");
  ctx.raw(">" + std::string(kListLineEnd));
  const std::string heading = l.headingOf ? l.headingOf(ctx) : l.heading;
  if (!heading.empty()) {
    ctx.raw("<div class=\"MainHeading\">");
    ctx.text(heading);
    ctx.raw("</div>" + std::string(kListLineEnd));
  }

  // One page of the rows the session may see, and how many there are in all.
  const std::size_t size = pageSizeOf(ctx, l);
  std::vector<Row> rows;
  std::size_t total = 0;
  std::size_t page = 1;
  std::size_t pages = 1;
  if (auto filter = visibleRows(ctx, l, nullptr)) {
    total = countRows(l, *filter);
    pages = total == 0 ? 1 : (total + size - 1) / size;
    page = pageNumberOf(ctx, l, *filter, pages);
    rows = readRows(l, *filter, sort, (page - 1) * size, size);
  }
  ctx.setSessionValue(p + "_page", std::to_string(page));
  // The record form instance whose look-up opened the list: its choice goes back to that
  // form, and the list keeps naming it.
  const std::string lookupForm = from.empty() ? std::string() : ctx.value(kFormStateName);
  std::string keep;  // lookup mode stays on through a sort or another page
  if (!from.empty()) keep = "&LookupField=" + urlEncode(lookupField) + "&LookupFrom=" + urlEncode(from);
  if (!lookupForm.empty()) keep += "&" + std::string(kFormStateName) + "=" + urlEncode(lookupForm);
  const std::string carried = carriedText(ctx, l);  // and so do the values the declaration carries
  if (!carried.empty()) keep += "&" + carried;
  const bool viewButtons = from.empty() && !l.rowViewText.empty() && !l.formPage.empty() && ctx.loggedIn();
  const bool changeButtons =
      from.empty() && !l.rowChangeText.empty() && !l.formPage.empty() && ctx.loggedIn();

  // The selected row: the one the request or the session names, else the first.
  std::string selected;
  for (const auto& r : rows)
    if (selected.empty() && !current.empty() && lowerAscii(r.key) == lowerAscii(current)) selected = r.key;
  if (selected.empty() && !rows.empty()) selected = rows.front().key;
  if (!selected.empty()) ctx.setSessionValue(l.keyField, selected);

  if (rows.empty() && !l.emptyRow) {
    // Nothing listed: only the button bar (a new record can still be added).
    if (!l.formPage.empty() && from.empty()) recordButtons(ctx, l, selected, false, embedded);
    ctx.raw("</div>" + std::string(kListLineEnd));
    return;
  }

  if (!from.empty()) {
    // Lookup mode: the table stands in a form that posts the chosen row to the caller.
    ctx.raw("<form method=\"post\" action=\"" + escapeHtml(from) + "\" id=\"" + p + "_frm\">");
    hiddenInput(ctx, "_token", ctx.token());
    hiddenInput(ctx, "LookupField", lookupField);
    if (!lookupForm.empty()) hiddenInput(ctx, kFormStateName, lookupForm);
    if (!l.lookupFile.empty()) hiddenInput(ctx, "LookupFile", l.lookupFile);
    if (!l.lookupKey.empty()) hiddenInput(ctx, "LookupKey", l.lookupKey);
  }
  if (l.upperButtons && !embedded && from.empty() && !rows.empty() && !l.formPage.empty() && ctx.loggedIn())
    recordButtons(ctx, l, selected, true, false, "_update_a");
  ctx.raw("<div id=\"" + divisionId(p + "_table") + "\" class=\"ui-widget\">");
  ctx.raw("<table class=\"BrowseTable\" id=\"" + p + "_tbl\" data-click=\"" + escapeHtml(p) +
          "\" data-key=\"" + escapeHtml(l.keyField) + "\"");
  if (!carried.empty()) {
    ctx.raw(" data-carry=\"");
    ctx.text(carried);
    ctx.raw("\"");
  }
  if (!selected.empty()) {
    ctx.raw(" data-nt-rows=\"1\" data-nt-value=\"");
    ctx.text(selected);
    ctx.raw("\"");
  }
  ctx.raw(">" + std::string(kListLineEnd));
  if (!rows.empty()) {
    ctx.raw("<thead class=\"ui-widget-header\">" + std::string(kListLineEnd) + "<tr>" +
            std::string(kListLineEnd));
    if (viewButtons) ctx.raw("<th></th>" + std::string(kListLineEnd));
    for (std::size_t i = 0; i < l.columns.size(); ++i) {
      const auto& c = l.columns[i];
      if (!c.sortable) {
        plainHeading(ctx, c.caption, wideOnly(l, i));
        continue;
      }
      // A header sorts by its column; a second click turns the direction.
      const int next = sort == c.sortNumber ? -c.sortNumber : c.sortNumber;
      ctx.raw("<th" + wideOnly(l, i) + "><a href=\"" + escapeHtml(p) + "?" + urlEncode(p + "_sort") + "=" +
              std::to_string(next) + escapeHtml(keep) + "\" title=\"");
      ctx.text(c.tip);
      ctx.raw("\">");
      ctx.text(c.caption);
      if (std::abs(sort) == c.sortNumber && c.sortNumber != 0) ctx.raw(sort < 0 ? " &#9660;" : " &#9650;");
      ctx.raw("</a></th>" + std::string(kListLineEnd));
    }
    if (changeButtons) plainHeading(ctx, l.rowChangeText);
    if (!from.empty()) ctx.raw("<th></th>" + std::string(kListLineEnd));
    ctx.raw("</tr>" + std::string(kListLineEnd) + "</thead>" + std::string(kListLineEnd));
    ctx.raw("<tfoot class=\"BrowseFooter\">" + std::string(kListLineEnd) + "</tfoot>" +
            std::string(kListLineEnd));
  }
  ctx.raw("<tbody class=\"nt-browse-table-body\">" + std::string(kListLineEnd));
  for (const auto& r : rows) {
    ctx.raw("<tr data-nt-id=\"");
    ctx.text(r.key);
    ctx.raw(r.key == selected ? "\" class=\"nt-selected\">" : "\">");
    ctx.raw(std::string(kListLineEnd));
    if (viewButtons) {
      // The row's own View button: the record form opened on this row, to look at.
      ctx.raw("<td><a class=\"MainButton nt-small-button\" id=\"");
      ctx.text(lowerAscii(p) + "_view_" + r.key);
      ctx.raw("\" title=\"Click here to View details of this record\" href=\"" + escapeHtml(l.formPage) +
              "?View_btn=View&amp;" + escapeHtml(urlEncode(l.keyField)) + "=" + escapeHtml(urlEncode(r.key)) +
              "\">");
      ctx.text(l.rowViewText);
      ctx.raw("</a></td>" + std::string(kListLineEnd));
    }
    for (std::size_t i = 0; i < l.columns.size(); ++i) {
      const auto& c = l.columns[i];
      const bool wide = !shownOnPhone(l, i);
      ctx.raw(c.rightJustify ? (wide ? "<td class=\"RightJustify vok-wide\">" : "<td class=\"RightJustify\">")
                             : (wide ? "<td class=\"vok-wide\">" : "<td>"));
      writeCell(ctx, l, c, r, i);
      ctx.raw("</td>" + std::string(kListLineEnd));
    }
    if (changeButtons) rowChangeButton(ctx, l, r.key);
    if (!from.empty()) {
      ctx.raw("<td>");
      button(ctx, "_lookupvalue", r.key, "Select");
      ctx.raw("</td>" + std::string(kListLineEnd));
    }
    ctx.raw("</tr>" + std::string(kListLineEnd));
  }
  if (rows.empty()) {
    ctx.raw("<tr><td class=\"BrowseEmpty\">");
    ctx.text(l.emptyText);
    ctx.raw("</td></tr>" + std::string(kListLineEnd));
  }
  ctx.raw("</tbody></table>" + std::string(kListLineEnd) + "</div>" + std::string(kListLineEnd));
  if (!rows.empty()) pagingBar(ctx, l, page, pages, size, rows.size(), total, keep);
  if (!from.empty() && ctx.value("_popup_") == "1") {
    ctx.raw(
        "</form>" + std::string(kListLineEnd) +
        "<div class=\"nt-button-bar\"><button type=\"button\" class=\"MainButton\" data-close-popup=\"1\">"
        "Close</button></div>" +
        std::string(kListLineEnd));
  } else if (!from.empty()) {
    ctx.raw(
        "</form>" + std::string(kListLineEnd) +
        "<div class=\"nt-button-bar\"><a class=\"MainButton\" href=\"" +
        escapeHtml(lookupForm.empty() ? from : from + "?" + kFormStateName + "=" + urlEncode(lookupForm)) +
        "\">Close</a></div>" + std::string(kListLineEnd));
  } else if (!l.formPage.empty() && ctx.loggedIn()) {
    recordButtons(ctx, l, selected, !rows.empty(), embedded);
  }
  ctx.raw("</div>" + std::string(kListLineEnd));
}

std::size_t ListEngine::pageSizeOf(const RequestContext& ctx, const ListDecl& l) {
  if (l.pageSize > 0) return l.pageSize;
  return ctx.site().listPageSize > 0 ? static_cast<std::size_t>(ctx.site().listPageSize) : 100;
}

void ListEngine::post(RequestContext& ctx, const ListDecl& l) {
  if (l.loginRequired && !ctx.loggedIn()) {
    ctx.status = 403;
    return;
  }
  if (!ctx.hasValue("_Clicked")) {
    ctx.status = 400;
    return;
  }
  if (l.allowed && !l.allowed(ctx)) {
    ctx.status = 403;
    return;
  }
  ctx.status = 204;
  auto filter = filterOf(ctx, l);
  if (!filter) return;
  // Only a row the session may see becomes its selected row.
  std::string sql = "SELECT " + l.keyColumn + " FROM " + l.table + " WHERE " +
                    (filter->sql.empty() ? std::string() : "(" + filter->sql + ") AND ") + l.keyColumn +
                    " = ?";
  auto params = filter->params;
  params.emplace_back(ctx.value(l.keyField));
  db::Statement st;
  if (st.run(sql, params) && st.fetch()) ctx.setSessionValue(l.keyField, st.text(1).value_or(""));
}

void ListEngine::add(Routes& routes, std::shared_ptr<const ListDecl> list, std::vector<std::string> names,
                     std::string title) {
  PageRoute r;
  r.procedure = list->procedure;
  r.names = std::move(names);
  r.withParent = true;
  r.loginRequired = list->loginRequired;
  r.title = std::move(title);
  r.post = [list](RequestContext& ctx) { ListEngine::post(ctx, *list); };
  // The page script's refreshes after a dialog saved: the whole list, or one row's cells
  // (nothing when the row is not there: the script then asks for the whole list); either
  // followed by what else of the page the list's rows decide.
  r.parts = [list](RequestContext& ctx, std::string_view name) {
    const std::string p = lowerAscii(list->procedure);
    const bool open = (!list->loginRequired || ctx.loggedIn()) && (!list->allowed || list->allowed(ctx));
    if (name == p + "_refresh") {
      ListEngine::draw(ctx, *list);
      if (open && list->refreshed) list->refreshed(ctx);
      return true;
    }
    if (name == p + "_row") {
      if (open && writeRowCells(ctx, *list) && list->refreshed) list->refreshed(ctx);
      return true;
    }
    return false;
  };
  routes.addTag(list->procedure, [list](RequestContext& ctx) { ListEngine::draw(ctx, *list); });
  routes.addPage(std::move(r));
}

}  // namespace vok::web
