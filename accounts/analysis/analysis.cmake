# The analysis reports and exports (in vokrep).
target_sources(vokrep PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/analysis_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analysis_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/carrier_invoice_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_email_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_invoice_jobs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_kpi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_kpi_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_revenue_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/invoice_jobs_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kpi_figures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kpi_site_workbook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kpi_workbook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/price_list_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_driver_revenue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_job_booking_analysis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_price_list_multi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_revenue_profit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_trading_pattern.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trading_pattern_entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/revenue_profit_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/revenue_profit_printer.cpp)
