#pragma once
// The list engine: every list page of the portals is a declaration (its table, columns,
// sort expressions, filter and heading) that this one engine writes as one HTML table
// with sortable headers and a selected row. The filter is SQL of the declaration with
// bound values only; a declaration that cannot build its filter (no session values yet)
// lists nothing. A row click is taken only for a row the filter lets the session see.
//
// Names built from the procedure name P: the outer division P, the table container
// "P_table", the table "P_tbl", the request value "P_sort" (signed column number,
// negative descending), cells "P_FIELD_KEY", and the session value named like the key
// field ("WUA:LINE_NO") for the selected row.
//
// A list with a record form has its button bar below the table: insert, copy, change
// and view open the form (GET, the selected row's key in the key field), delete posts to
// it with the session's token. A list asked with "LookupField" and "LookupFrom" (a page
// of the portal) is in lookup mode: each row has a Select button that posts the row's
// key back to the form as "_lookupvalue", and no record buttons are shown. The record
// form instance the request names ("FormState") goes with its sorts, pages, Select and
// Close, so the list answers the form that opened it.
//
// Partial requests (POSTs of the page script): "p_refresh" draws the list again (after a
// dialog over it added or removed a row), "p_row" sends the cells of the row whose key
// the request names, when the filter lets the session see it (after a change); each
// followed by what `refreshed` writes of the page around the list.
//
// A list shows its rows a page at a time (the declaration's page size, else the site's),
// never cut off in silence: below the table it says which rows of how many it shows and
// offers First, Previous, Next and Last. The page asked ("P_page", counted from 1) is
// kept in the session; a new sort or a changed filter starts again at the first page.
// A request carrying "_GetSecwinSettings" (the access settings' question) is answered
// with the request values "Secwin_PAccessGroupsArray" = "1" and "Secwin_AccessWindowName"
// = P, and the list writes nothing.
//
// A list with `rowViewText` begins each row with a button that opens the record form on
// that row for viewing; one with `rowChangeText` ends each row with a button that opens
// it for a change (division "p_change_KEY_div", in a dialog like the record buttons).
//
// A list drawn inside another form's element (a tab of a record form: the form engine
// marks its tab contents with the request value "_embeddingForm", or the embedding page
// sets "P:NoForm" to 1) writes no form elements of its own: its record buttons carry
// what they ask in data attributes, and the page script opens the record form in a
// dialog over the page (the selected row's key from the table) and asks the list again
// in place for a new sort. The embedding is kept in the session values "P:NoForm" and
// "P:FormName" for the partial requests that follow (a refresh after the dialog).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/param.h"
#include "platform/table/row_query.h"
#include "platform/web/routes.h"

namespace vok::web {

struct ListColumn {
  std::string caption;
  std::string field;   // "WUA:CLIENT_CODE": names the cells
  std::string column;  // the SQL column read ("CLIENT_CODE")
  int sortNumber = 0;
  std::string sortExpression;  // SQL of the declaration ("UPPER(CLIENT_CODE)")
  std::string tip;
  bool rightJustify = false;
  // The cell's text from the column's SQL text (a date or a number through its
  // picture); none: as read.
  std::function<std::string(std::string_view)> format;
  // False: a plain heading (no sort link), and the column's number is no sort a request may ask.
  bool sortable = true;
  // The display picture of the column as the list's locator field: kept in the session
  // value "P_LocatorPic" while the list is sorted by this column.
  std::string locatorPicture;
  // Shown on a phone's narrow screen too; the other columns are left out there. A list
  // that marks none shows its first two (the row's buttons always show).
  bool onPhone = false;
};

namespace list_detail {
template <class Record>
const table::TableMeta& metaOf() {
  return table::TableOf<Record>::access().meta();
}
// The name of field `field` of `table` in the session and the cells' ids ("INV:JOB_NO").
std::string fieldName(const table::TableMeta& table, int field);
// Its SQL column ("JOB_NO").
std::string columnName(const table::TableMeta& table, int field);
// The order a list sorts it by: text upper-cased ("UPPER(CLIENT_CODE)"), the rest as stored.
std::string sortExpression(const table::TableMeta& table, int field);
ListColumn fieldColumn(std::string caption, const table::TableMeta& table, int field, int sort,
                       std::string_view tipWords, bool rightJustify,
                       std::function<std::string(std::string_view)> format);
ListColumn joinedColumn(std::string caption, std::string name, const table::TableMeta& table,
                        const std::vector<int>& fields, std::function<std::string(std::string_view)> format);
}  // namespace list_detail

// A column whose heading sorts the list, named by the member of the list's record that it
// shows (`&INV_Record::CLIENT_CODE`): its cells are named after the field ("INV:CLIENT_CODE"),
// it reads the field's column and sorts by it (text upper-cased); `sort` is its number in
// the requests. The heading's tip is "Click here to sort by " and `tipWords` (no tip when
// they are empty).
template <class Record, class T>
ListColumn sortedColumn(std::string caption, T Record::*member, int sort, std::string_view tipWords,
                        bool rightJustify = false, std::function<std::string(std::string_view)> format = {}) {
  return list_detail::fieldColumn(std::move(caption), list_detail::metaOf<Record>(),
                                  table::query_detail::fieldOf(member), sort, tipWords, rightJustify,
                                  std::move(format));
}

// A column shown under a plain heading (never sorted on): the field as `format` shows it.
template <class Record, class T>
ListColumn plainColumn(std::string caption, T Record::*member,
                       std::function<std::string(std::string_view)> format = {}) {
  ListColumn c = sortedColumn(std::move(caption), member, 0, {}, false, std::move(format));
  c.sortable = false;
  return c;
}

// A column worked out per row from several fields of the record, read as one text of
// their values joined by "|" (an empty date or time as nothing) and shown by `format`,
// under a plain heading; `name` names its cells.
template <class Record, class... T>
ListColumn joinedColumn(std::string caption, std::string name,
                        std::function<std::string(std::string_view)> format, T Record::*... members) {
  return list_detail::joinedColumn(std::move(caption), std::move(name), list_detail::metaOf<Record>(),
                                   {table::query_detail::fieldOf(members)...}, std::move(format));
}

// The column, marked as one that matters on a phone.
ListColumn onPhone(ListColumn column);

// The rows a list shows: conditions of the row-query kit on the list's own record
// (`table::eq(&INV_Record::CLIENT_CODE, code) && ...`, converted as they are returned), or,
// for what the kit cannot say (a condition on another table), SQL text with ? markers
// and its bound values.
struct ListFilter {
  std::string sql;
  std::vector<db::Param> params;
  const table::TableMeta* table = nullptr;  // the record's table the conditions name

  ListFilter() = default;
  ListFilter(std::string condition, std::vector<db::Param> values)
      : sql(std::move(condition)), params(std::move(values)) {}
  template <class Record>
  ListFilter(const table::Where<Record>& conditions)  // NOLINT(google-explicit-constructor)
      : table(&list_detail::metaOf<Record>()) {
    sql = table::conditionSql(*table, conditions.conditions(), params);
  }
};

struct ListDecl {
  std::string procedure;  // P
  std::string heading;
  std::string table;      // SQL table name
  std::string keyField;   // the value field ("WUA:LINE_NO"): the selected row's session value
  std::string keyColumn;  // its SQL column ("LINE_NO")
  std::vector<std::string> uniqueColumns;  // appended to every order
  std::vector<ListColumn> columns;
  std::string defaultOrder;  // SQL ("USER_ID, LINE_NO")
  std::function<std::optional<ListFilter>(RequestContext&)> filter;
  bool loginRequired = true;
  // A right the session's user must hold to see the list (checked on the server at every
  // request); none: the login is enough.
  std::function<bool(RequestContext&)> allowed;
  std::size_t pageSize = 0;                               // rows a page; 0: the site's setting
  std::function<std::string(RequestContext&)> headingOf;  // a heading built per request
  bool emptyRow = true;                                   // a row of `emptyText` when empty
  std::string emptyText = "No Records found";
  // The record form and its buttons' texts (an empty text: no such button).
  std::string formPage;
  std::string insertText;
  std::string changeText;
  std::string viewText;
  std::string copyText;  // "Copy_btn": a new record prefilled from the selected one
  std::string deleteText;
  std::string deleteQuestion = "Are you sure you wish to delete this record?";
  std::string rowViewText;  // a View button at the start of every row (outside lookups)
  // A change button at the end of every row (outside lookups), under a plain heading of
  // the same text: the record form opened on that row to change it.
  std::string rowChangeText;
  // Request values a drawing carries on into its row clicks, sort and page links, its
  // record buttons (and so into the record form) and the page script's refreshes of it (a
  // list inside a form: the job the form shows); the filter still decides what may be seen.
  std::vector<std::string> carry;
  // The record buttons also above the table (division "P_update_a") when rows are listed.
  bool upperButtons = false;
  // In lookup mode, the hidden inputs "LookupFile" and "LookupKey" naming the table and
  // the key the chosen row is found by (none when empty).
  std::string lookupFile;
  std::string lookupKey;
  // The record form opens as a page of its own, never in a dialog over the list (a form
  // whose save goes on to a page of its own).
  bool formAsPage = false;
  // What else of the page the list's rows decide, written after the list (or the row) in
  // the page script's refreshes of it, as elements that replace the page's of the same
  // ids: the figures of the job a list inside its form shows, once a row changed them.
  std::function<void(RequestContext&)> refreshed;

  // The list's table, its key field and the key as the order's last word, by the key's
  // member of the list's record (`&INV_Record::JOB_NO`).
  template <class Record, class T>
  void keyedBy(T Record::*key) {
    record = &list_detail::metaOf<Record>();
    table = record->sqlName;
    const int field = table::query_detail::fieldOf(key);
    keyField = list_detail::fieldName(*record, field);
    keyColumn = list_detail::columnName(*record, field);
    uniqueColumns = {keyColumn};
  }
  // The fields that end every order (the key by default), by member of the list's record.
  template <class Record, class... T>
  void uniqueBy(T Record::*... members) {
    sameRecord(list_detail::metaOf<Record>());
    uniqueColumns = {list_detail::columnName(*record, table::query_detail::fieldOf(members))...};
  }
  // The order without a sort asked, by member of the list's record (text upper-cased).
  template <class Record, class... T>
  void orderedBy(T Record::*... members) {
    sameRecord(list_detail::metaOf<Record>());
    defaultOrder.clear();
    for (const std::string& s :
         {list_detail::sortExpression(*record, table::query_detail::fieldOf(members))...})
      defaultOrder += (defaultOrder.empty() ? "" : ", ") + s;
  }
  // The record table keyedBy named (none: a list declared by SQL names).
  const table::TableMeta* record = nullptr;

 private:
  void sameRecord(const table::TableMeta& other) const;
};

class ListEngine {
 public:
  static void add(Routes& routes, std::shared_ptr<const ListDecl> list, std::vector<std::string> names,
                  std::string title = {});
  static void draw(RequestContext& ctx, const ListDecl& list);
  // A row click (POST "_Clicked" with the key field's value).
  static void post(RequestContext& ctx, const ListDecl& list);
  // The ORDER BY text for a sort number (0: the default order); the unique columns end
  // every order so that equal sort values come in key order.
  static std::string orderFor(const ListDecl& list, int sortNumber);
  // The rows a page of the list holds.
  static std::size_t pageSizeOf(const RequestContext& ctx, const ListDecl& list);
};

}  // namespace vok::web
