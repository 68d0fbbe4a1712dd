# The job lists: what every job list shares, the main jobs list, and the move of a job
# between operations and accounts.
target_sources(vokinv PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/job_list_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_list_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_jobs_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_list_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_list_main_site.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_move.cpp)
