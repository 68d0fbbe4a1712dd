# The driver pay cycle: pay statements (a report on the report engine), the driver period
# end and driver archiving, with the rules they keep together.
add_library(vok_driverpay STATIC
  ${CMAKE_CURRENT_LIST_DIR}/driver_statement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_driver_statement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_period_end.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_archive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_pay_invariants.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driverpay_procedures.cpp)
target_link_libraries(vok_driverpay PUBLIC vok_dictionary vokrep vok_pricing vok_service_windows vok_services_core)
