# The client's satellite tables: contacts, call history, service discounts, web services
# and cubic conversion exceptions.
target_sources(vokmnt PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/clientsat/call_history.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/clientsat/contacts.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/clientsat/cubic_conversions.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/clientsat/discounts.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/clientsat/web_services.cpp)
