#pragma once
// The rows a list box shows: columns with headers, and the loaded rows as plain
// strings with colours. Lists load a page at a time; the model holds the loaded page
// and says whether more rows lie before or after it. A renderer shows it as it is.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/control.h"

namespace vok::ui {

struct ListColumn {
  std::string header;
  int width = 0;          // dialog units, 0 = the renderer's choice
  char align = 'L';       // 'L', 'R' or 'C'
  bool sortable = false;  // clicking the header sorts by it
  std::string tip;        // what a short heading stands for ("C/B": "Company/Branch")
  // What the codes a column shows mean ({"A", "Moved to accounts"}); a renderer shows
  // the meaning as the cell's tip.
  std::vector<std::pair<std::string, std::string>> meanings;
};

struct ListCell {
  std::string text;
  Color fore = kNoColor;
  Color back = kNoColor;
  Color selectedFore = kNoColor;
  Color selectedBack = kNoColor;
};

struct ListRow {
  std::vector<ListCell> cells;
  std::string texts(std::string_view separator = "|") const;  // cell texts joined
};

class ListModel {
 public:
  std::vector<ListColumn> columns;
  std::vector<ListRow> rows;
  int selected = -1;    // 0-based, -1 = none
  int sortColumn = -1;  // the column that orders the rows, -1 = none
  bool descending = false;
  bool moreBefore = false;  // rows exist before the first loaded one
  bool moreAfter = false;   // rows exist after the last loaded one
  int pageRows = 12;        // rows that fit the list's height

  void clear();
  bool hasSelection() const { return selected >= 0 && selected < static_cast<int>(rows.size()); }
  // The first row whose cell in `column` shows `text` (blanks around ignored), or -1.
  int find(int column, std::string_view text) const;
  std::uint64_t version() const { return version_; }
  void changed() { ++version_; }

 private:
  std::uint64_t version_ = 0;
};

}  // namespace vok::ui
