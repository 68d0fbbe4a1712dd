#include "platform/web/list_engine.h"

#include <cstdlib>

#include "platform/db/statement.h"
#include "platform/web/html.h"

namespace vok::web {

namespace {
constexpr std::string_view kListLineEnd = "\r\n";

// The sort the request asks, else the one the session kept (a refresh keeps the order).
int sortNumberOf(const RequestContext& ctx, const ListDecl& l) {
  const std::string name = l.procedure + "_sort";
  const std::string v = ctx.hasValue(name) ? ctx.value(name) : ctx.sessionValue(name);
  if (v.empty() || v.size() > 4) return 0;
  int n = std::atoi(v.c_str());
  for (const auto& c : l.columns)
    if (c.sortNumber == std::abs(n)) return n;
  return 0;
}

std::string cellId(const ListDecl& l, const ListColumn& c, std::string_view key) {
  return l.procedure + "_" + c.field + "_" + std::string(key);
}
}  // namespace

std::string ListEngine::orderFor(const ListDecl& l, int n) {
  std::string order;
  for (const auto& c : l.columns)
    if (n != 0 && c.sortNumber == std::abs(n)) order = c.sortExpression + (n < 0 ? " DESC" : "");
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

void button(RequestContext& ctx, std::string_view name, std::string_view value, std::string_view text,
            std::string_view confirm = {}) {
  ctx.raw("<button type=\"submit\" class=\"MainButton\" name=\"");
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

// The record form's buttons below the table.
void recordButtons(RequestContext& ctx, const ListDecl& l, const std::string& selected, bool haveRows) {
  ctx.raw("<div id=\"" + l.procedure + "_update_b\" class=\"nt-button-bar\"");
  // With the page script the form opens in a dialog over the list, which is refreshed
  // in place after a save ("P_refresh", "P_row"); the buttons alone open it as a page.
  if (ctx.site().formPopups) ctx.raw(" data-popup-form=\"1\" data-list=\"" + lowerAscii(l.procedure) + "\"");
  ctx.raw(">");
  ctx.raw("<form method=\"get\" action=\"" + escapeHtml(l.formPage) + "\" class=\"nt-inline\">");
  hiddenInput(ctx, l.keyField, selected, true);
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
    button(ctx, "Delete_btn", "Delete", l.deleteText, "Are you sure you wish to delete this record?");
    ctx.raw("</form>");
  }
  ctx.raw("</div>" + std::string(kListLineEnd));
}

struct Row {
  std::string key;
  std::vector<std::string> cells;
};

// The rows the filter lets the session see, in the sort's order (`key`: that one row).
std::vector<Row> readRows(RequestContext& ctx, const ListDecl& l, int sort,
                          const std::string* key = nullptr) {
  std::vector<Row> rows;
  auto filter = l.filter ? l.filter(ctx) : std::optional<ListFilter>(ListFilter{});
  if (!filter) return rows;
  std::string sql = "SELECT " + l.keyColumn;
  for (const auto& c : l.columns) sql += ", " + c.column;
  sql += " FROM " + l.table;
  std::string where = filter->sql;
  if (key) {
    where = (where.empty() ? std::string() : "(" + where + ") AND ") + l.keyColumn + " = ?";
    filter->params.emplace_back(*key);
  }
  if (!where.empty()) sql += " WHERE " + where;
  sql += " ORDER BY " + ListEngine::orderFor(l, sort) + " LIMIT " + std::to_string(key ? 1 : l.rowLimit);
  db::Statement st;
  // A read error ends the rows like the end of the table: the list is shorter.
  if (st.run(sql, filter->params))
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
  ctx.text(lowerAscii(cellId(l, c, r.key)) + "_div");
  ctx.raw("\">");
  std::string_view cell = r.cells[i];
  while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
  ctx.text(clipRight(cell));
  ctx.raw("</div>");
}

// A row refresh: the cells of the row named in the request, each on its own (the page
// script swaps them in by id); nothing when the session may not see the row.
void writeRowCells(RequestContext& ctx, const ListDecl& l) {
  const std::string key = ctx.value(l.keyField);
  if (key.empty()) return;
  for (const auto& r : readRows(ctx, l, 0, &key))
    for (std::size_t i = 0; i < l.columns.size(); ++i) writeCell(ctx, l, l.columns[i], r, i);
}

}  // namespace

void ListEngine::draw(RequestContext& ctx, const ListDecl& l) {
  if (l.loginRequired && !ctx.loggedIn()) return;
  const std::string& p = l.procedure;
  const int sort = sortNumberOf(ctx, l);
  ctx.setSessionValue(p + "_sort", std::to_string(sort));
  const std::string from = lookupFrom(ctx);
  const std::string lookupField = from.empty() ? std::string() : ctx.value("LookupField");
  // In lookup mode the calling field's value chooses the row first.
  std::string current = ctx.hasValue(l.keyField) ? ctx.value(l.keyField) : ctx.sessionValue(l.keyField);
  if (!lookupField.empty() && ctx.hasSessionValue(lookupField))
    current = std::string(clipRight(ctx.sessionValue(lookupField)));

  ctx.raw("<div id=\"" + lowerAscii(p) + "_div\" class=\"adiv\">" + std::string(kListLineEnd));
  const std::string heading = l.headingOf ? l.headingOf(ctx) : l.heading;
  if (!heading.empty()) {
    ctx.raw("<div class=\"MainHeading\">");
    ctx.text(heading);
    ctx.raw("</div>" + std::string(kListLineEnd));
  }

  const std::vector<Row> rows = readRows(ctx, l, sort);

  // The selected row: the one the request or the session names, else the first.
  std::string selected;
  for (const auto& r : rows)
    if (selected.empty() && !current.empty() && lowerAscii(r.key) == lowerAscii(current)) selected = r.key;
  if (selected.empty() && !rows.empty()) selected = rows.front().key;
  if (!selected.empty()) ctx.setSessionValue(l.keyField, selected);

  if (rows.empty() && !l.emptyRow) {
    // Nothing listed: only the button bar (a new record can still be added).
    if (!l.formPage.empty() && from.empty()) recordButtons(ctx, l, selected, false);
    ctx.raw("</div>" + std::string(kListLineEnd));
    return;
  }

  if (!from.empty()) {
    // Lookup mode: the table stands in a form that posts the chosen row to the caller.
    ctx.raw("<form method=\"post\" action=\"" + escapeHtml(from) + "\" id=\"" + p + "_frm\">");
    hiddenInput(ctx, "_token", ctx.token());
    hiddenInput(ctx, "LookupField", lookupField);
  }
  ctx.raw("<div id=\"" + lowerAscii(p) + "_table_div\" class=\"ui-widget\">");
  ctx.raw("<table class=\"BrowseTable\" id=\"" + p + "_tbl\" data-click=\"" + escapeHtml(p) +
          "\" data-key=\"" + escapeHtml(l.keyField) + "\"");
  if (!selected.empty()) {
    ctx.raw(" data-nt-rows=\"1\" data-nt-value=\"");
    ctx.text(selected);
    ctx.raw("\"");
  }
  ctx.raw(">" + std::string(kListLineEnd));
  if (!rows.empty()) {
    ctx.raw("<thead class=\"ui-widget-header\">" + std::string(kListLineEnd) + "<tr>" +
            std::string(kListLineEnd));
    std::string keep;  // lookup mode stays on through a sort
    if (!from.empty()) keep = "&LookupField=" + urlEncode(lookupField) + "&LookupFrom=" + urlEncode(from);
    for (const auto& c : l.columns) {
      // A header sorts by its column; a second click turns the direction.
      const int next = sort == c.sortNumber ? -c.sortNumber : c.sortNumber;
      ctx.raw("<th><a href=\"" + escapeHtml(p) + "?" + urlEncode(p + "_sort") + "=" + std::to_string(next) +
              escapeHtml(keep) + "\" title=\"");
      ctx.text(c.tip);
      ctx.raw("\">");
      ctx.text(c.caption);
      if (std::abs(sort) == c.sortNumber && c.sortNumber != 0) ctx.raw(sort < 0 ? " &#9660;" : " &#9650;");
      ctx.raw("</a></th>" + std::string(kListLineEnd));
    }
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
    for (std::size_t i = 0; i < l.columns.size(); ++i) {
      const auto& c = l.columns[i];
      ctx.raw(c.rightJustify ? "<td class=\"RightJustify\">" : "<td>");
      writeCell(ctx, l, c, r, i);
      ctx.raw("</td>" + std::string(kListLineEnd));
    }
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
  if (!from.empty() && ctx.value("_popup_") == "1") {
    ctx.raw(
        "</form>" + std::string(kListLineEnd) +
        "<div class=\"nt-button-bar\"><button type=\"button\" class=\"MainButton\" data-close-popup=\"1\">"
        "Close</button></div>" +
        std::string(kListLineEnd));
  } else if (!from.empty()) {
    ctx.raw("</form>" + std::string(kListLineEnd) +
            "<div class=\"nt-button-bar\"><a class=\"MainButton\" href=\"" + escapeHtml(from) +
            "\">Close</a></div>" + std::string(kListLineEnd));
  } else if (!l.formPage.empty() && ctx.loggedIn()) {
    recordButtons(ctx, l, selected, !rows.empty());
  }
  ctx.raw("</div>" + std::string(kListLineEnd));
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
  ctx.status = 204;
  auto filter = l.filter ? l.filter(ctx) : std::optional<ListFilter>(ListFilter{});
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
  // The page script's refreshes after a dialog saved: the whole list, or one row's cells.
  r.parts = [list](RequestContext& ctx, std::string_view name) {
    const std::string p = lowerAscii(list->procedure);
    if (name == p + "_refresh") {
      ListEngine::draw(ctx, *list);
      return true;
    }
    if (name == p + "_row") {
      if (!list->loginRequired || ctx.loggedIn()) writeRowCells(ctx, *list);
      return true;
    }
    return false;
  };
  routes.addTag(list->procedure, [list](RequestContext& ctx) { ListEngine::draw(ctx, *list); });
  routes.addPage(std::move(r));
}

}  // namespace vok::web
