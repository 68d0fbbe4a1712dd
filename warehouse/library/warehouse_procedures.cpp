/*
 * Supplies the table by which warehouse procedures are started from a name. The names are
 * upper-case text paired with functions, so renaming a function does not change the name a program
 * uses, while changing the text does.
 */
#include "warehouse/library/warehouse_procedures.h"

#include "warehouse/charges/charges_windows.h"
#include "warehouse/masters/master_windows.h"
#include "warehouse/reports/stock_reports.h"
#include "warehouse/stock/stock_windows.h"

namespace vok::wh {

const ui::ProcedureList& warehouseProcedures() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. SELECTCARRIER is wrapped because it receives a code.
  static const ui::ProcedureList list = {
      {"STOCKINTOWAREHOUSE", &StockIntoWarehouse},
      {"STOCKOUTOFWAREHOUSE", &StockOutOfWarehouse},
      {"STOCKINWAREHOUSE", &StockInWarehouse},
      {"VIEWWAREHOUSECHARGESSELECT", &ViewWarehouseChargesSelect},
      {"CALCULATESTORAGECHARGES", &CalculateStorageCharges},
      {"BROWSECUSTFILEWAREHOUSE", &BrowseCUSTFILEwarehouse},
      {"BROWSEPRODUCT", &BrowsePRODUCT},
      {"BROWSEPRODUCT_SERV", &BrowsePRODUCT_SERV},
      {"BROWSEPRODUCT_CG", &BrowsePRODUCT_CG},
      {"BROWSEWAREHOUSE_SERV", &BrowseWAREHOUSE_SERV},
      {"BROWSEWAREHOUSE_RATES", &BrowseWAREHOUSE_RATES},
      {"BROWSEWAREHOUSE", &BrowseWAREHOUSE},
      {"BROWSECARRIER", &BrowseCARRIER},
      {"SELECTCARRIER", ui::Procedure([](const std::string& code) { SelectCARRIER(code); })},
      {"BROWSECUST_CLIENT", &BrowseCUST_CLIENT},
      {"PRINTCURRENTSTOCKREPORT", &PrintCurrentStockReport},
  };
  return list;
}

}  // namespace vok::wh
