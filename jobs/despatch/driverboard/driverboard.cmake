# The driver jobs board: the drivers logged on for a date and each driver's jobs.
target_sources(vokinv PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/driver_board_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_board.cpp)
