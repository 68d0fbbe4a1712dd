# The client file: the client list and the client form.
target_sources(vokmnt PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/clients/client_list.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/clients/client_codes.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/clients/client_form.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/clients/client_form_layout.cpp)
