# The control record, branches, counters and system parameters.
target_sources(vokmnt PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/system/branches.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system/control_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system/counters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system/systable.cpp)
