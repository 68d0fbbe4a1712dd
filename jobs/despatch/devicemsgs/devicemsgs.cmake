# Messages to the drivers' devices: the operator's messages, data requests, job
# re-sends and clock synchronisation, and the device clearing and job withdrawal
# confirmations. The queue rows they write (device_queue.cpp) join with the devices group.
target_sources(vokinv PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/device_msg_operator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_msg_clear.cpp)
