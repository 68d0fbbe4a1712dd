# The unallocated-jobs board of the standard edition and the allocation windows it
# opens: allocation, pre-allocation and the despatch of a driver's pre-allocated jobs.
target_sources(vokinv PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/board_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_unallocated.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unallocated_board.cpp
  ${CMAKE_CURRENT_LIST_DIR}/site_board_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_unallocated_site.cpp
  ${CMAKE_CURRENT_LIST_DIR}/allocation_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/allocation_windows.cpp)
