# The control record and branches (the counters and system parameters are in
# services/windows, shared with the utilities program).
target_sources(vokmnt PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/system/branches.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system/control_form.cpp)
