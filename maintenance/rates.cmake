# Client charge rates and weight breaks, driver cost rates, leg-specific client rates.
target_sources(vokmnt PRIVATE
  rates/client_rate_form.cpp
  rates/client_rates_list.cpp
  rates/driver_rates.cpp
  rates/leg_rates.cpp
  rates/rate_lookups.cpp
  rates/weight_breaks.cpp)
