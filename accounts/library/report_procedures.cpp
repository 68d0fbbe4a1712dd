/*
 * Builds the table that turns a procedure name, given as text, into the accounting function to
 * call for it. A caller takes the list from reportProcedures() and looks the name up there; no
 * report is run while the list is built. The includes supply the declarations of the functions
 * whose addresses the list holds.
 */
#include "accounts/library/report_procedures.h"

#include "accounts/analysis/carrier_invoice_report.h"
#include "accounts/analysis/client_email_report.h"
#include "accounts/analysis/client_invoice_jobs.h"
#include "accounts/analysis/client_kpi.h"
#include "accounts/analysis/driver_revenue.h"
#include "accounts/analysis/job_booking_analysis.h"
#include "accounts/analysis/price_list_multi.h"
#include "accounts/analysis/revenue_profit.h"
#include "accounts/analysis/trading_pattern.h"
#include "accounts/invoicing/invoicing.h"
#include "accounts/invoicing/site_invoice.h"
#include "accounts/reports/aged_debtors.h"
#include "accounts/reports/client_statements.h"
#include "accounts/reports/gst_summary.h"
#include "accounts/reports/invoices_billed.h"
#include "accounts/reports/period_end_reports.h"
#include "accounts/site_documents/account_activity.h"
#include "accounts/site_documents/site_documents.h"

namespace vok::accounts {

// To add a report, include its header and give it a row. The text is the key and need not match
// the function's own spelling, as the row for site::PrintClientPreAlertSelFor shows.
const ui::ProcedureList& reportProcedures() {
  // Built on the first call and kept for the life of the program, so the reference returned below
  // stays valid and later calls give the same list.
  static const ui::ProcedureList list = {
      {"PRINTAGEDDEBTORS", &PRINTAGEDDEBTORS},
      {"PRINTAGEDDEBTORS2", &PRINTAGEDDEBTORS2},
      {"PRINTPENDREPORTSEL", &PRINTPENDREPORTSEL},
      {"PRINTCASHCURRENTSEL", &PRINTCASHCURRENTSEL},
      {"PRINTCLIENTSTATEMENTSEL", &PRINTCLIENTSTATEMENTSEL},
      {"PRINTGSTSUMMARYSEL", &PRINTGSTSUMMARYSEL},
      {"PRINTSTMNT_LIST", &PRINTSTMNT_LIST},
      {"PRINTREVENUEPROFIT", &PRINTREVENUEPROFIT},
      {"PRINTJOBBOOKINGANALYSIS", &PRINTJOBBOOKINGANALYSIS},
      {"PRINTTRADINGPATTERN", &PRINTTRADINGPATTERN},
      {"CLIENTINVOICEJOBSINEXCEL", &CLIENTINVOICEJOBSINEXCEL},
      {"CLIENTKPIEXCELSEL", &CLIENTKPIEXCELSEL},
      {"PRINTDRIVERREVENUE", &PRINTDRIVERREVENUE},
      {"PRINTCLIENTEMAILREPORT", &PRINTCLIENTEMAILREPORT},
      {"PRINTCARRIERINVOICEREPORT", &PRINTCARRIERINVOICEREPORT},
      {"PRINTPRICELISTMULTICOLUMN", &PRINTPRICELISTMULTICOLUMN},
      {"PRINTCLIENTINVOICESEL", &PRINTCLIENTINVOICESEL},
      {"GETANDEMAILINVOICEPDF", &GETANDEMAILINVOICEPDF},
      {"PRINTCLIENTINVOICESEL_ZENTA", &PRINTCLIENTINVOICESEL_ZENTA},
      {"PRINTDRIVERRUNDOCSSEL_ZENTA", &PRINTDRIVERRUNDOCSSEL_ZENTA},
      {"PRINTCLIENTPREALERTSEL_ZENTA", ui::Procedure(&site::PrintClientPreAlertSelFor)},
      {"PRINTACTIVITYREPORT_ZENTA", &PRINTACTIVITYREPORT_ZENTA},
      {"PRINTACTIVITYREPORT2_ZENTA", &PRINTACTIVITYREPORT2_ZENTA},
  };
  return list;
}

}  // namespace vok::accounts
