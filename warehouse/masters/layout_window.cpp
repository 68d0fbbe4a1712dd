// ViewWarehouseLayout: the character map of a warehouse, marking the locations that
// hold ready stock of a client, client's client, delivery point or product.
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/look_up.h"
#include "platform/ui/window_manager.h"
#include "warehouse/locations/warehouse_layout.h"
#include "warehouse/masters/client_chain.h"

using namespace vok;
using namespace vok::ui;

// The client, client's client and delivery point passed in only seed the entries, which the user
// may then change. The warehouse has no entry, so each rebuild of the map uses the one the caller
// gave.
void ViewWarehouseLayout(const std::string& warehouse, const std::string& client,
                         const std::string& clientsClient, const std::string& deliveryPoint) {
  Window w("Warehouse Layout", {0, 0, 500, 300});
  // The entries are bound to these locals, and the build and look-up lambdas read them by
  // reference, so they must stay alive until run() returns.
  std::string selClient = clip(client), selClientsClient = clip(clientsClient),
              selPoint = clip(deliveryPoint), selProduct;
  Control& clientEntry =
      ui::CriteriaFields(w).entry({"SELECT_CUSTFILE_CODE:Prompt", "Warehouse Client", "SELECT_CUSTFILE_CODE",
                                   Binding::local(selClient, 10), "@s10"});
  Control& ccEntry =
      ui::CriteriaFields(w).entry({"SELECT_CUST_CLIENT_CODE:Prompt", "Client's client",
                                   "SELECT_CUST_CLIENT_CODE", Binding::local(selClientsClient, 10), "@s10"});
  Control& dpEntry =
      ui::CriteriaFields(w).entry({"SELECT_CUST_CLIENT_CLIENT_CODE:Prompt", "Delivery Point",
                                   "SELECT_CUST_CLIENT_CLIENT_CODE", Binding::local(selPoint, 10), "@s10"});
  ui::CriteriaFields(w)
      .entry(
          {"SELECT_PRODUCT:Prompt", "Product code", "SELECT_PRODUCT", Binding::local(selProduct, 20), "@s20"})
      .tip =
      "you can enter any portion of the product code to\ndisplay all products that have these characters "
      "in\ntheir "
      "code";
  w.string("ProductNote", "you can enter any portion of the product code name");
  Control& display = w.button("DISPLAYSELECTION", "&Display for selection");
  Control& close = w.button("Close", "&Close This Window");
  Control& list = w.list("LIST1", {{"", 40}, {"", 400}});
  // The rows are drawn as characters, so a fixed-width font is needed to keep the columns of the
  // map aligned from one row to the next.
  list.font = {"Fixedsys", 9, false, false};
  struct Layout : WindowManager {
    using WindowManager::WindowManager;
    // open() calls this without a test, so it must be set before run(); calling an empty
    // std::function throws.
    std::function<void()> build;
    FieldLookUps lookUps;
    Control* displayButton = nullptr;
    int open() override {
      const int level = WindowManager::open();
      build();
      return level;
    }
    int takeAccepted(Control& c) override {
      // The map is rebuilt only when takeEntries() succeeds; otherwise the rows of the last build
      // stay on show.
      if (c.id == displayButton->id) {
        if (takeEntries()) build();
        return Level::Notify;
      }
      if (lookUps.take(*this, c) != Level::Benign) return Level::Notify;
      return WindowManager::takeAccepted(c);
    }
  } window("ViewWarehouseLayout", w);
  window.displayButton = &display;
  window.setCancelControl(&close);
  window.build = [&] {
    ListModel& model = w.listOf(list);
    // Each Display fills the same model again, so without this the new map would be appended below
    // the old one.
    model.rows.clear();
    for (const auto& line :
         vok::wh::warehouseLayout({clip(warehouse), selClient, selClientsClient, selPoint, selProduct})) {
      ListRow row;
      row.cells.push_back({line.bay});
      row.cells.push_back({line.row});
      model.rows.push_back(std::move(row));
    }
    w.display();
  };
  // Reads selClient at each call, so the dependent look-ups follow the client now chosen, not the
  // one the window opened with.
  const vok::wh::CodeOf clientCode = [&] { return selClient; };
  window.lookUps.add(clientEntry, vok::wh::warehouseClientLookUp(false));
  window.lookUps.add(ccEntry, vok::wh::clientsClientLookUp(clientCode));
  window.lookUps.add(dpEntry, vok::wh::deliveryPointLookUp(clientCode, [&] { return selClientsClient; }));
  window.run();
}
