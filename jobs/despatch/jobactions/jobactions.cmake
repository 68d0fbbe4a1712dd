# The despatcher's actions on one job of the driver jobs board: un-allocation, handing
# a job to another driver, and delivery and pick-up times entered by hand.
target_sources(vokinv PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/job_action_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_action_unallocate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_action_handover.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_action_times.cpp)
