#pragma once
// The warehouse charges: the selection of what to view, the charges of one order (or of
// a selection) and one charge's form.
#include <cstdint>
#include <string>

void ViewWarehouseChargesSelect();
void ViewWarehouseCharges(std::uint32_t orderId, const std::string& where);
void UpdateWAREHOUSE_CHARGES(std::uint32_t orderId);
