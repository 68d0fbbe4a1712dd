# Service codes, rate dates, additional job charges and driver pay exceptions.
target_sources(vokmnt PRIVATE
  services/service_codes.cpp
  services/rate_dates.cpp
  services/extra_charges.cpp
  services/pay_exceptions.cpp)
