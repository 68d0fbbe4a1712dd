# Locations and the kilometre grid, pick-up and delivery addresses, time zones.
target_sources(vokmnt PRIVATE
  places/place_lookups.cpp
  places/locations.cpp
  places/kilometres.cpp
  places/addresses.cpp
  places/time_zones.cpp)
