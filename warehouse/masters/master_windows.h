/*
 * Declares the warehouse master windows as free functions that return nothing and take their texts
 * by const reference, so nothing comes back through a signature: an edit in UpdatePRODUCT, for
 * instance, lands in the shared PRODUCT record. An Update function without parameters can be
 * handed to a list as its form, as BrowsePRODUCT does with UpdatePRODUCT.
 */
#pragma once
// The warehouse's master files: carriers, charge groups and their rates, products,
// warehouses and locations, services and service rates, and the warehouse clients with
// their clients and delivery points.
#include <string>

void BrowseCARRIER();
void UpdateCARRIER();
void SelectCARRIER(const std::string& prefix);

void BrowsePRODUCT_CG();
void UpdatePRODUCT_CG();
void SelectPRODUCT_CG(const std::string& start);
void BrowsePRODUCT_SERV();
void UpdatePRODUCT_SERV();

void BrowsePRODUCT();
void UpdatePRODUCT();
// The mode is compared exactly: "Stock In" filters by client, "Stock Out" by all three codes, and
// any other text lists every product.
void SelectPRODUCT(const std::string& mode, const std::string& client, const std::string& clientsClient,
                   const std::string& deliveryPoint);

void BrowseWAREHOUSE();
void UpdateWAREHOUSE();
void BrowseWH_LOCATION(const std::string& warehouse);
void UpdateWH_LOCATION(const std::string& warehouse);
void SelectWH_LOCATION(const std::string& warehouse, const std::string& prefix, const std::string& client);
void AddWarehouseLocations(const std::string& warehouse);

void BrowseWAREHOUSE_SERV();
void UpdateWAREHOUSE_SERV();
void SelectWAREHOUSE_SERV(const std::string& prefix);
void BrowseWAREHOUSE_RATES();
void UpdateWAREHOUSE_RATES();
void SelectWAREHOUSE_RATES(const std::string& client, const std::string& service);

void BrowseCUSTFILEwarehouse();
void ChangeCUSTFILEwarehouse();
void UpdateCUST_CLIENT(const std::string& client);
void UpdateCUST_CLIENT_CLIENT(const std::string& client, const std::string& clientsClient);
void SelectCUSTFILEwh(const std::string& prefix);
void SelectCUST_CLIENT(const std::string& client, const std::string& prefix);
void SelectCUST_CLIENT_CLIENT(const std::string& client, const std::string& clientsClient,
                              const std::string& prefix);
void BrowseCUST_CLIENT();
