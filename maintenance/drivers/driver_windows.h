#pragma once
// The driver file: the list of current or former drivers, the driver form with its
// pay history, daily log, extra payments and extra deductions, and the small forms of
// those rows. Each procedure reads GLOBALREQUEST and leaves GLOBALRESPONSE; the forms
// work on the calling thread's record buffers.

// "Driver Master File": current ("Active") or former ("Terminated") drivers.
void BrowseDRIVFILE();
void BROWSEDRIVFILE();
// "Driver Record": one driver (insert, change, view or delete).
void UpdateDRIVFILE();
void UPDATEDRIVFILE();
// "Auxiliary Deduction": one extra deduction of a driver.
void UpdateAUXDED();
void UPDATEAUXDED();
// "Auxiliary Payment Record": one extra payment to a driver.
void UpdateAUXPAY();
void UPDATEAUXPAY();
// "Update the DRIVHIST File": one pay period of a driver's pay history.
void UpdateDRIVHIST();
void UPDATEDRIVHIST();

namespace vok::maint {

// What the driver form sends after a write or a delete.
inline constexpr const char* kDriverRefreshList =
    "|DRIVLOG|AUXDED|AUXDED|AUXPAY|AUXPAY|DRIVHIST|DRIVHIST|DRIVFILE|BRANCHES|";
// The tables whose changes the driver form shows at once.
inline constexpr const char* kDriverDependencies = "|DRIVLOG|AUXDED|AUXPAY|DRIVHIST|DRIVFILE|BRANCHES|";

}  // namespace vok::maint
