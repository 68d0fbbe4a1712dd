# The drivers' devices: the time-of-day offset class, the device queue rows, the watch
# on the device servers' heartbeat and its warning, and the device software check.
target_sources(vokinv PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/time_offset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_server_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_server_stopped.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_software_check.cpp)
