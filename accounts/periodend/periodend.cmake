# Period end and back-office tools (vokother): the client period end and its roll, the
# balance and rate tools, service statistics, carrier invoices, the bulk e-mail and the
# delivery PDF (gdk-pixbuf turns the devices' JPEG and GIF signatures into PNG).
pkg_check_modules(GDK_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
target_sources(vokother PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/period_end_sql.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_balances.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_period_roll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_period_end.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_period_end_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/balance_tools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/balance_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rate_tools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rate_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_statistics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_statistics_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/carrier_invoices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk_email.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk_email_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/delivery_pdf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backoffice_procedures.cpp)
target_link_libraries(vokother PUBLIC vok_services_core vok_ui_patterns vok_service_windows vok_mail vok_documents
  vok_report PRIVATE PkgConfig::GDK_PIXBUF)
