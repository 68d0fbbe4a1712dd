# Revenue tools: the range re-split of job revenue among drivers and the clean-up of
# orphaned job-driver lines.
target_sources(vokinv PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/revenue_tools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/revenue_windows.cpp)
