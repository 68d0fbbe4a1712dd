# Permanent-job scheduling: the day's jobs made from the permanent job templates.
target_sources(vokinv PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/pjob_schedule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pjob_windows.cpp)
