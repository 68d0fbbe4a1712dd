# FTP transfer: the FTP client over libcurl and the transfer window with its upload and
# download entry points.
find_package(CURL REQUIRED)
target_sources(vokinv PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ftp_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ftp_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ftp_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ftp_entry_points.cpp)
target_link_libraries(vokinv PRIVATE CURL::libcurl)
