#include "platform/web/list_engine.h"

#include <cstdlib>

#include "platform/db/statement.h"
#include "platform/web/html.h"

namespace vok::web {

namespace {
constexpr std::string_view kNl = "\r\n";

int sortNumberOf(const RequestContext& ctx, const ListDecl& l) {
  const std::string v = ctx.value(l.procedure + "_sort");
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

void ListEngine::draw(RequestContext& ctx, const ListDecl& l) {
  if (l.loginRequired && !ctx.loggedIn()) return;
  const std::string& p = l.procedure;
  const int sort = sortNumberOf(ctx, l);
  const std::string current = ctx.hasValue(l.keyField) ? ctx.value(l.keyField) : ctx.sessionValue(l.keyField);

  ctx.raw("<div id=\"" + lowerAscii(p) + "_div\" class=\"adiv\">" + std::string(kNl));
  if (!l.heading.empty()) {
    ctx.raw("<div class=\"MainHeading\">");
    ctx.text(l.heading);
    ctx.raw("</div>" + std::string(kNl));
  }

  struct Row {
    std::string key;
    std::vector<std::string> cells;
  };
  std::vector<Row> rows;
  if (auto filter = l.filter ? l.filter(ctx) : std::optional<ListFilter>(ListFilter{})) {
    std::string sql = "SELECT " + l.keyColumn;
    for (const auto& c : l.columns) sql += ", " + c.column;
    sql += " FROM " + l.table;
    if (!filter->sql.empty()) sql += " WHERE " + filter->sql;
    sql += " ORDER BY " + orderFor(l, sort) + " LIMIT " + std::to_string(l.rowLimit);
    db::Statement st;
    // A read error ends the rows like the end of the table: the list is shorter.
    if (st.run(sql, filter->params))
      while (st.fetch()) {
        Row r;
        r.key = st.text(1).value_or("");
        for (std::size_t i = 0; i < l.columns.size(); ++i)
          r.cells.push_back(st.text(static_cast<int>(i) + 2).value_or(""));
        rows.push_back(std::move(r));
      }
  }

  // The selected row: the one the request or the session names, else the first.
  std::string selected;
  for (const auto& r : rows)
    if (selected.empty() && !current.empty() && r.key == current) selected = r.key;
  if (selected.empty() && !rows.empty()) selected = rows.front().key;
  if (!selected.empty()) ctx.setSessionValue(l.keyField, selected);

  ctx.raw("<div id=\"" + lowerAscii(p) + "_table_div\" class=\"ui-widget\">");
  ctx.raw("<table class=\"BrowseTable\" id=\"" + p + "_tbl\" data-click=\"" + escapeHtml(p) +
          "\" data-key=\"" + escapeHtml(l.keyField) + "\"");
  if (!selected.empty()) {
    ctx.raw(" data-nt-rows=\"1\" data-nt-value=\"");
    ctx.text(selected);
    ctx.raw("\"");
  }
  ctx.raw(">" + std::string(kNl));
  if (!rows.empty()) {
    ctx.raw("<thead class=\"ui-widget-header\">" + std::string(kNl) + "<tr>" + std::string(kNl));
    for (const auto& c : l.columns) {
      // A header sorts by its column; a second click turns the direction.
      const int next = sort == c.sortNumber ? -c.sortNumber : c.sortNumber;
      ctx.raw("<th><a href=\"" + escapeHtml(p) + "?" + urlEncode(p + "_sort") + "=" + std::to_string(next) +
              "\" title=\"");
      ctx.text(c.tip);
      ctx.raw("\">");
      ctx.text(c.caption);
      if (std::abs(sort) == c.sortNumber && c.sortNumber != 0) ctx.raw(sort < 0 ? " &#9660;" : " &#9650;");
      ctx.raw("</a></th>" + std::string(kNl));
    }
    ctx.raw("</tr>" + std::string(kNl) + "</thead>" + std::string(kNl));
    ctx.raw("<tfoot class=\"BrowseFooter\">" + std::string(kNl) + "</tfoot>" + std::string(kNl));
  }
  ctx.raw("<tbody class=\"nt-browse-table-body\">" + std::string(kNl));
  for (const auto& r : rows) {
    ctx.raw("<tr data-nt-id=\"");
    ctx.text(r.key);
    ctx.raw(r.key == selected ? "\" class=\"nt-selected\">" : "\">");
    ctx.raw(std::string(kNl));
    for (std::size_t i = 0; i < l.columns.size(); ++i) {
      const auto& c = l.columns[i];
      ctx.raw(c.rightJustify ? "<td class=\"RightJustify\">" : "<td>");
      ctx.raw("<div id=\"");
      ctx.text(lowerAscii(cellId(l, c, r.key)) + "_div");
      ctx.raw("\">");
      std::string_view cell = r.cells[i];
      while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
      ctx.text(clipRight(cell));
      ctx.raw("</div></td>" + std::string(kNl));
    }
    ctx.raw("</tr>" + std::string(kNl));
  }
  if (rows.empty()) ctx.raw("<tr><td class=\"BrowseEmpty\">No Records found</td></tr>" + std::string(kNl));
  ctx.raw("</tbody></table>" + std::string(kNl) + "</div>" + std::string(kNl) + "</div>" + std::string(kNl));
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
  routes.addTag(list->procedure, [list](RequestContext& ctx) { ListEngine::draw(ctx, *list); });
  routes.addPage(std::move(r));
}

}  // namespace vok::web
