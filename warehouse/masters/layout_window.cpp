// ViewWarehouseLayout: the character map of a warehouse, marking the locations that
// hold ready stock of a client, client's client, delivery point or product.
#include "dictionary/tables/cust_client.h"
#include "dictionary/tables/cust_client_client.h"
#include "dictionary/tables/custfile.h"
#include "platform/ui/window_manager.h"
#include "warehouse/locations/warehouse_layout.h"
#include "warehouse/masters/master_windows.h"
#include "warehouse/windows/window_parts.h"

using namespace vok;
using namespace vok::ui;

void ViewWarehouseLayout(const std::string& warehouse, const std::string& client,
                         const std::string& clientsClient, const std::string& deliveryPoint) {
  Window w("Warehouse Layout", {0, 0, 500, 300});
  std::string selClient = clip(client), selClientsClient = clip(clientsClient),
              selPoint = clip(deliveryPoint), selProduct;
  w.prompt("SELECT_CUSTFILE_CODE:Prompt", "Warehouse Client");
  Control& clientEntry = w.entry("SELECT_CUSTFILE_CODE", Binding::local(selClient, 10), "@s10");
  w.prompt("SELECT_CUST_CLIENT_CODE:Prompt", "Client's client");
  Control& ccEntry = w.entry("SELECT_CUST_CLIENT_CODE", Binding::local(selClientsClient, 10), "@s10");
  w.prompt("SELECT_CUST_CLIENT_CLIENT_CODE:Prompt", "Delivery Point");
  Control& dpEntry = w.entry("SELECT_CUST_CLIENT_CLIENT_CODE", Binding::local(selPoint, 10), "@s10");
  w.prompt("SELECT_PRODUCT:Prompt", "Product code");
  w.entry("SELECT_PRODUCT", Binding::local(selProduct, 20), "@s20").tip =
      "you can enter any portion of the product code to\ndisplay all products that have these characters "
      "in\ntheir "
      "code";
  w.string("ProductNote", "you can enter any portion of the product code name");
  Control& display = w.button("DISPLAYSELECTION", "&Display for selection");
  Control& close = w.button("Close", "&Close This Window");
  Control& list = w.list("LIST1", {{"", 40}, {"", 400}});
  list.font = {"Fixedsys", 9, false, false};
  struct Layout : WindowManager {
    using WindowManager::WindowManager;
    std::function<void()> build;
    std::function<bool(Control&)> lookUp;
    Control* displayButton = nullptr;
    int open() override {
      const int level = WindowManager::open();
      build();
      return level;
    }
    int takeAccepted(Control& c) override {
      if (c.id == displayButton->id) {
        build();
        return Level::Notify;
      }
      if (!lookUp(c)) {
        select(c);
        return Level::Notify;
      }
      return WindowManager::takeAccepted(c);
    }
  } window("ViewWarehouseLayout", w);
  window.displayButton = &display;
  window.setCancelControl(&close);
  window.build = [&] {
    ListModel& model = w.listOf(list);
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
  window.lookUp = [&](Control& c) {
    if (c.id == clientEntry.id)
      return vok::wh::lookUpCode(
          selClient, false,
          [&] {
            CUSTFILE.CLIENT_CODE = selClient;
            return ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY) == table::level::Benign;
          },
          [&] { SelectCUSTFILEwh(selClient); }, [&] { selClient = CUSTFILE.CLIENT_CODE.clip(); });
    if (c.id == ccEntry.id)
      return vok::wh::lookUpCode(
          selClientsClient, false,
          [&] {
            CUST_CLIENT.CUSTFILE_CODE = selClient;
            CUST_CLIENT.CUST_CLIENT_CODE = selClientsClient;
            return ACCESS_CUST_CLIENT.tryFetch(CUST_CLIENT.CUST_KEY) == table::level::Benign;
          },
          [&] { SelectCUST_CLIENT(selClient, selClientsClient); },
          [&] { selClientsClient = CUST_CLIENT.CUST_CLIENT_CODE.clip(); });
    if (c.id == dpEntry.id)
      return vok::wh::lookUpCode(
          selPoint, false,
          [&] {
            CUST_CLIENT_CLIENT.CUSTFILE_CODE = selClient;
            CUST_CLIENT_CLIENT.CUST_CLIENT_CODE = selClientsClient;
            CUST_CLIENT_CLIENT.CUST_CLIENT_CLIENT_CODE = selPoint;
            return ACCESS_CUST_CLIENT_CLIENT.tryFetch(CUST_CLIENT_CLIENT.CLIENT_CODE_KEY) ==
                   table::level::Benign;
          },
          [&] { SelectCUST_CLIENT_CLIENT(selClient, selClientsClient, selPoint); },
          [&] { selPoint = CUST_CLIENT_CLIENT.CUST_CLIENT_CLIENT_CODE.clip(); });
    return true;
  };
  window.run();
}
