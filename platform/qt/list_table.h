#pragma once
// A list box: a table view over the list's adapter model. It tells its window what the
// operator did (moved to a row, double-clicked, pressed a list key, clicked a header)
// and asks for the next or previous page when the operator scrolls past the loaded
// rows; what it shows always comes from the runtime's snapshot.
#include <QTableView>
#include <functional>

#include "platform/qt/list_adapter.h"
#include "platform/ui/keys.h"

namespace vok::qt {

class ListTable final : public QTableView {
 public:
  struct Handlers {
    std::function<void(int row)> selected;
    std::function<void(int row)> doubleClicked;
    std::function<void(ui::Key key)> key;  // Enter, Insert, Delete
    std::function<void(bool down)> page;   // the rows after (down) or before the loaded ones
    std::function<void(int column)> header;
  };

  explicit ListTable(QWidget* parent = nullptr);
  void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
  ListAdapter& adapter() { return adapter_; }
  // Shows the runtime's rows and selection without reporting them back.
  void showList(ui::ListSnapshot list);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void askPage(bool down);
  void sizeColumns();

  ListAdapter adapter_;
  Handlers handlers_;
  bool updating_ = false;
  bool lastPageUp_ = false;
};

}  // namespace vok::qt
