# The client's change audit and its viewer, the client code change and the client delete.
target_sources(vokmnt PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/clientaudit/client_audit.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/clientaudit/client_code_change.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/clientaudit/client_delete.cpp)
