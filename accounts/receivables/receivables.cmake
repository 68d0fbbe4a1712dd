# Receivables posting (vokpcj): the posting engine and the check of its books, the entry
# form with its allocation windows, the lists, and the statement and summary windows.
target_sources(vokpcj PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/posting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/receivables_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pcj_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/allocation_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pcj_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/receivables_procedures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/credit_adjustment_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debit_journal_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/statement_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/statement_summaries.cpp)
target_link_libraries(vokpcj PUBLIC vok_services_core vok_ui_patterns vok_service_windows)
