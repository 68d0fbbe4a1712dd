# The quick job quote: a job priced with the client's rates without booking it.
target_sources(vokinv PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/job_quote_window.cpp)
