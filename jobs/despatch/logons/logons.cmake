# Drivers' daily log-on records: the office's list and form, and the drivers board.
target_sources(vokinv PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/logon_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logon_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logon_board.cpp)
