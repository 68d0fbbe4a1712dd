#pragma once
// The SQL list: a list box filled by SQL from a view on one table, the table named by
// its prefix as alias ("FROM `service` AS `SER`"), so that a where clause names columns
// as SER.SERVICE. It reads the fetched fields of one page of rows at a time, ordered by
// the sort column (by all of its key's components when the column is bound to a key,
// then by the table's identity key), filters by a where clause with bound values and
// by the locator on the sort column, and computes columns and colours per row.
//
// Pages follow each other by key values, not by offsets, so the first page costs the
// same whatever the size of the table, and a page after a change starts where it should.
#include <string>
#include <vector>

#include "platform/db/param.h"
#include "platform/table/file_access.h"
#include "platform/table/record_copy.h"
#include "platform/table/record_member.h"
#include "platform/table/row_query.h"
#include "platform/ui/patterns/paged_rows.h"
#include "platform/ui/window.h"

namespace vok::ui {

// The search box every list shows under its rows: the "&Search:" prompt, the entry
// (with its hint) and the button that clears it, declared where the call stands.
struct LocatorControls {
  Control& entry;
  Control& clear;
};
LocatorControls declareLocator(Window& w, std::string picture = {}, std::string clearText = "Clear Locator");

class SqlList : public PagedRows {
 public:
  // `alias` is the table's prefix ("SER"); the list shows `listControl`'s model.
  SqlList(Window& window, Control& listControl, table::FileAccess& access, std::string alias);

  // A fetched field named by its record member (`&SERVICE_Record::DESCR`), optionally
  // bound to a key that gives its sort order (`SERVICE_Record::BY_SERVICE`); returns its
  // number among the fetched fields.
  int addSelectField(const table::MemberField& field);
  int addSelectField(const table::MemberField& field, table::KeyId key);
  // Fields fetched for each row but not shown (the computed columns read them).
  template <typename... Members>
  void addSelectFields(Members... members) {
    (addSelectField(members), ...);
  }
  // A list column showing fetched field `fetched` through `picture`.
  void addColumn(std::string header, int fetched, std::string picture = {}, int width = 0, char align = 'L');
  // A column that the table does not hold: filled by the row callback.
  void addComputedColumn(std::string header, int width = 0, char align = 'L');

  // Filters the rows by conditions of the row-query kit on the list's own table
  // (`table::eq(&SERVICE_Record::CHANNEL, 2) && ...`), every value bound.
  template <class Record>
  void setWhere(const table::Where<Record>& conditions) {
    setConditions(table::TableOf<Record>::access().meta(), conditions.conditions());
  }
  // No row at all (a child list with no parent row).
  void setNoRows() { setWhereText("FALSE"); }
  // A filter the kit cannot say (an OR across fields, a comparison of two columns), as
  // SQL text on the alias with its values bound.
  void setWhereText(std::string condition, std::vector<db::Param> params = {});
  void clearWhere() { setWhereText({}); }
  const std::string& where() const { return where_; }
  // Sorts by list column `column`; a second call on the sort column flips the order.
  void setSort(int column, bool descending = false);
  // The locator: an entry (its text is read when it is accepted) and a clear button.
  void setLocator(Control& entry, Control* clearButton = nullptr);
  void setLocatorText(std::string text);  // and re-reads

  // The SQL of the last page read, with its parameters (for tests and traces).
  const std::string& lastSql() const { return lastSql_; }
  const std::vector<db::Param>& lastParams() const { return lastParams_; }
  // RowSource
  bool load() override;
  bool loadEnd(bool last) override;
  bool select(int row) override;
  bool fetchSelected() override;
  bool refreshSelected() override;
  bool takeEvent(const Event& e) override;

 protected:
  // Pages by key values through SQL (see above).
  bool readPage(Page page, const table::RecordCopy* from) override;

 private:
  struct Fetched {
    int field;  // index in the table's fields
    int key;    // key index giving its order, -1 none
  };
  int addFetched(int field, int key);
  void setConditions(const table::TableMeta& table, const std::vector<table::Condition>& conditions);
  bool loadFromStart();  // the first page, its first row selected
  std::string selectList() const;
  std::vector<table::KeyComponent> order() const;
  std::string condition(std::vector<db::Param>& params) const;
  bool readOne(table::RecordCopy& record);  // by identity key
  void showSqlError(const db::DbError& e);

  std::string alias_;
  std::vector<Fetched> fetched_;
  std::vector<int> columnFetched_;  // per column: its fetched field, -1 computed
  std::string where_;
  std::vector<db::Param> whereParams_;
  int sortColumn_ = 0;
  bool descending_ = false;
  std::vector<bool> columnDescending_;
  Control* locator_ = nullptr;
  Control* clearLocator_ = nullptr;
  std::string locatorText_;
  std::string lastSql_;
  std::vector<db::Param> lastParams_;
};

}  // namespace vok::ui
