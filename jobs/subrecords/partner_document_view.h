#pragma once
// `ViewQDEX`: the window "QDEX original saved values", one read-only text of the values
// that the partner XML import kept with a job (its `INV_MISC` rows of type "QDEX...").
#include <cstdint>

void ViewQDEX(std::uint32_t jobNo);
