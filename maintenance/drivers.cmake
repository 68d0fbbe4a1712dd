# The driver file: list, form, and the forms of a driver's deductions, payments and pay history.
target_sources(vokmnt PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/drivers/driver_list.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/drivers/driver_form.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/drivers/driver_pay_forms.cpp)
