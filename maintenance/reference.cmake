# The reference tables' lists and forms (service types, customs formalities, agents,
# container types, reason codes, countries, states, truck sizes).
target_sources(vokmnt PRIVATE reference/reference_table.cpp reference/reference_windows.cpp)
