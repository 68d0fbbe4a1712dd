# The client and driver job lists, and the bulk move of ready jobs to accounts.
target_sources(vokinv PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/client_jobs_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_jobs_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_jobs_list_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_jobs_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk_move.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk_move_window.cpp)
