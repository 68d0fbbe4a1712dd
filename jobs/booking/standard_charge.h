#pragma once
// Taking a standard charge (the ADDCHGLIST buffer) into the extra-charge line in the
// INV_ADDC buffer: description and fuel flag always, charge and cost only where none
// was typed yet.
namespace vok::booking {

void applyStandardCharge();

}  // namespace vok::booking
