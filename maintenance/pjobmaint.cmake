# Permanent jobs and their legs, client complaints, and period-end summaries.
target_sources(vokmnt PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/pjobmaint/pjob_lists.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pjobmaint/pjob_form.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pjobmaint/complaints.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pjobmaint/period_summaries.cpp)
