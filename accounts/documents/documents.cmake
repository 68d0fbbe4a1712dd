# The client and driver documents on the report engine: the job quote, the price lists,
# the driver, job and client listings, the client activity report and the clients not
# trading.
add_library(vok_account_documents STATIC
  ${CMAKE_CURRENT_LIST_DIR}/print_quote.cpp
  ${CMAKE_CURRENT_LIST_DIR}/price_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/price_list_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_listings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_client_listings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clients_not_trading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_activity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_activity_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sales_rep_clients.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document_procedures.cpp)
target_link_libraries(vok_account_documents PUBLIC vok_dictionary vokrep vok_pricing vok_service_windows
  vok_services_core vok_mail vok_driverpay)
