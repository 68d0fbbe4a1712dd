#pragma once
// What the demonstration company is: a small courier company in Sydney. The loader
// writes these rows through the system's access objects and books the jobs through the
// job form's own steps; nothing here is a computed figure.
#include <array>
#include <cstdint>

namespace vok::demo::data {

inline constexpr const char* kBranch = "SYD";
inline constexpr const char* kState = "NSW";
inline constexpr const char* kCompany = "Harbour City Couriers Pty Ltd";

struct Suburb {
  const char* name;
  const char* postcode;
  std::uint32_t grid;
  const char* zone;
};
inline constexpr std::array<Suburb, 8> kSuburbs{{
    {"SYDNEY", "2000", 1, "CBD"},
    {"NORTH SYDNEY", "2060", 2, "NORTH"},
    {"ALEXANDRIA", "2015", 3, "INNER"},
    {"MASCOT", "2020", 4, "INNER"},
    {"CHATSWOOD", "2067", 5, "NORTH"},
    {"PARRAMATTA", "2150", 6, "WEST"},
    {"BANKSTOWN", "2200", 7, "WEST"},
    {"LIVERPOOL", "2170", 8, "SWEST"},
}};

// Road kilometres between the suburbs' grid numbers; the loader writes each pair both ways.
struct Distance {
  std::uint32_t from, to;
  std::int16_t km;
};
inline constexpr std::array<Distance, 28> kDistances{{
    {1, 2, 4},  {1, 3, 5},  {1, 4, 8},  {1, 5, 11}, {1, 6, 24}, {1, 7, 20}, {1, 8, 32},
    {2, 3, 8},  {2, 4, 12}, {2, 5, 7},  {2, 6, 23}, {2, 7, 24}, {2, 8, 36}, {3, 4, 4},
    {3, 5, 15}, {3, 6, 23}, {3, 7, 16}, {3, 8, 29}, {4, 5, 19}, {4, 6, 25}, {4, 7, 15},
    {4, 8, 27}, {5, 6, 19}, {5, 7, 28}, {5, 8, 37}, {6, 7, 12}, {6, 8, 17}, {7, 8, 14},
}};

struct Service {
  const char* code;
  const char* description;
  const char* awardClass;
  std::int32_t maxWeight;
  int minutesToPickup, minutesToDeliver;
  std::uint8_t channel;  // every weight of the service goes to this channel
  std::uint8_t webPosition;
};
inline constexpr std::array<Service, 3> kServices{{
    {"EXP", "Express (1 hour)", "VIP", 25, 30, 60, 1, 1},
    {"STD", "Standard (3 hours)", "STD", 500, 60, 180, 2, 2},
    {"TT1", "Taxi Truck 1 Tonne", "TT", 1000, 120, 240, 3, 3},
}};

// One client charge rate of the company's rate date, for every suburb pair. Decimal
// figures are written as text, exactly as an operator types them.
struct Rate {
  const char* service;
  const char* rateCode;  // blank: the general rate
  const char* minimum;
  const char* basic;
  const char* kmRate1;
  std::int16_t kmBreak;
  const char* kmRate2;
  int freeWaitMinutes;
  const char* waitPerHour;
  const char* hirePerHour;
  const char* weightFree;
  const char* weightBlock;
  std::array<const char*, 4> weightRates;  // per block, scaled over the breaks
  std::array<std::uint32_t, 3> weightBreaks;
};
inline constexpr std::array<Rate, 4> kRates{{
    {"EXP",
     "",
     "34.00",
     "29.50",
     "1.650",
     25,
     "1.350",
     5,
     "60.00",
     "0.00",
     "5.0",
     "1.0",
     {"0.9000", "0.7000", "0.6000", "0.5000"},
     {20, 45, 95}},
    {"STD",
     "",
     "22.00",
     "16.50",
     "1.150",
     25,
     "0.950",
     10,
     "48.00",
     "0.00",
     "10.0",
     "5.0",
     {"1.2000", "0.9500", "0.8000", "0.6500"},
     {8, 38, 98}},
    {"STD",
     "VOLUME",
     "19.50",
     "14.50",
     "1.050",
     25,
     "0.900",
     10,
     "45.00",
     "0.00",
     "10.0",
     "5.0",
     {"1.1000", "0.8500", "0.7000", "0.6000"},
     {8, 38, 98}},
    // The taxi truck is charged by its weight-break bands (kWeightBreaks), not by blocks.
    {"TT1",
     "",
     "65.00",
     "49.00",
     "1.900",
     30,
     "1.650",
     15,
     "72.00",
     "88.00",
     "0.0",
     "0.0",
     {"0.0000", "0.0000", "0.0000", "0.0000"},
     {0, 0, 0}},
}};

// Weight-break bands of the taxi-truck rate: each band charged per unit of measure.
struct WeightBreak {
  const char* from;
  const char* to;
  const char* unit;
  const char* rate;
};
inline constexpr const char* kWeightBreakService = "TT1";
inline constexpr std::array<WeightBreak, 3> kWeightBreaks{{
    {"0.0", "250.0", "10.0", "1.6000"},
    {"250.0", "500.0", "10.0", "1.3000"},
    {"500.0", "1000.0", "25.0", "2.7500"},
}};

// What the company pays its contractors per service (driver cost rates, any driver).
struct DriverRate {
  const char* service;
  const char* minimum;
  const char* basic;
  const char* kmCost1;
  std::int16_t kmBreak;
  const char* kmCost2;
  const char* weightFree;
  const char* weightBlock;
  const char* weightCost;  // per block after the free weight
};
inline constexpr std::array<DriverRate, 3> kDriverRates{{
    {"EXP", "22.00", "19.00", "1.05", 25, "0.85", "5.0", "1.0", "0.5000"},
    {"STD", "14.00", "10.50", "0.75", 25, "0.60", "10.0", "5.0", "0.7500"},
    {"TT1", "42.00", "32.00", "1.25", 30, "1.05", "250.0", "10.0", "0.9000"},
}};

struct Client {
  const char* code;
  const char* name;
  const char* klass;
  const char* address;
  const char* suburb;  // a suburb of kSuburbs: the site and default pick-up
  const char* postcode;
  const char* phone;
  const char* contact;
  const char* email;
  const char* abn;
  const char* defaultService;
  const char* rateCode;
  const char* fuelFlag;  // '1' or '2': the company's fuel surcharge rate 1 or 2
  std::int32_t creditLimit;
  const char* note;     // shown beside the client on the job form
  const char* billing;  // billing period: "M" monthly, "W" weekly
};
inline constexpr std::array<Client, 3> kClients{{
    {"HARBLAW", "Harbour Legal Partners", "LEGAL", "Level 12, 20 Martin Place", "SYDNEY", "2000",
     "(02) 9221 4400", "Reception", "accounts@harbourlegal.example", "41 627 339 102", "EXP", "", "1", 5000,
     "Court documents: signature required", "M"},
    {"PARRAPRT", "Parramatta Print & Signs", "PRINT", "45 Church Street", "PARRAMATTA", "2150",
     "(02) 9633 1870", "Megan Doyle", "megan@parraprint.example", "63 118 402 775", "STD", "VOLUME", "1",
     10000, "Volume rates; deliver to loading dock", "M"},
    {"MASCAUTO", "Mascot Auto Parts", "AUTO", "12 Coward Street", "MASCOT", "2020", "(02) 9667 3021",
     "Raj Patel", "orders@mascotauto.example", "29 504 881 396", "TT1", "", "2", 7500,
     "Heavy parts: tail-lift truck", "W"},
}};

// The clients' document folders on the office's file server, "<root>\<client code>"; the
// setting "Portal Document Folders" maps the root to a folder of the portals' machine
// (VOK_DEMO_DOCUMENTS as the company is loaded), where the portals keep the uploads.
inline constexpr const char* kDocumentRoot = "D:\\ClientDocs";

// The container types a job's containers are chosen from.
inline constexpr std::array<const char*, 4> kContainerTypes{"20ft General Purpose", "40ft General Purpose",
                                                            "40ft High Cube", "20ft Refrigerated"};

// The clients' address books: places each sends to often, offered by an address code on
// the job form and the booking portal (suburbs of kSuburbs).
struct AddressBookEntry {
  const char* client;
  const char* code;
  const char* suburb;
  const char* lines[4];
};
inline constexpr std::array<AddressBookEntry, 6> kAddressBook{{
    {"HARBLAW", "COURTS", "SYDNEY", {"Downing Centre Registry", "143-147 Liverpool Street", "", ""}},
    {"HARBLAW",
     "NTHOFFICE",
     "NORTH SYDNEY",
     {"Harbour Legal - North Office", "Level 4, 100 Miller Street", "", ""}},
    {"PARRAPRT",
     "MALLDOCK",
     "PARRAMATTA",
     {"Parramatta Mall Centre", "Loading Dock 2", "159 Church Street", ""}},
    {"PARRAPRT", "CHATSSHOW", "CHATSWOOD", {"Chatswood Expo Hall", "Stand 14", "1 Victoria Avenue", ""}},
    {"MASCAUTO", "BANKSREP", "BANKSTOWN", {"Bankstown Smash Repairs", "88 Rookwood Road", "", ""}},
    {"MASCAUTO", "LIVERPOOL", "LIVERPOOL", {"Liverpool Auto Centre", "301 Hume Highway", "", ""}},
}};

// The web logins of the clients (company code, login name; the password is
// VOK_DEMO_WEB_PASSWORD as the company is loaded). The client portal's login books for
// the first client; the booking portal's for the second and third. The booking portal
// listens beside the client portal (8888) and the agent portal (8881).
struct WebLogin {
  const char* what;  // named so in a refusal
  const char* company;
  const char* login;
  const char* name;
  const char* companyName;
};
inline constexpr WebLogin kClientLogin{"client portal login", "HARBOUR", "anna", "Anna Cho",
                                       "Harbour Legal Partners"};
inline constexpr WebLogin kBookingLogin{"booking portal login", "PARRA", "megan", "Megan Doyle",
                                        "Parramatta Print & Signs"};
inline constexpr int kBookingPortalPort = 8882;

struct Driver {
  std::int16_t code;
  const char* name;
  const char* tradeName;
  const char* mobile;
  const char* vehicle;
  const char* vehicleType;
  const char* registration;
  std::int32_t vehicleMaxWeight;
  const char* licenceClass;
  const char* commission;  // percent of the leg charge
  std::uint8_t channel;
  const char* abn;
};
inline constexpr std::array<Driver, 3> kDrivers{{
    {11, "Tom Nguyen", "T & L Nguyen Transport", "0412 345 678", "Toyota HiAce van", "VAN", "CK42PL", 1000,
     "C", "62.50", 2, "72 301 554 890"},
    {12, "Sarah Mitchell", "Mitchell Express", "0423 118 904", "Honda CB500X", "M/C", "MX83Q", 25, "R",
     "65.00", 1, "18 940 227 613"},
    {21, "Dave O'Brien", "O'Brien Haulage", "0438 772 015", "Isuzu NPR tray, tail lift", "TRK", "DOB21T",
     1000, "LR", "60.00", 3, "55 716 093 448"},
}};

// Receivables entries of the last days, posted on account: payments ("CSH") and a
// credit note ("C/N").
struct Receivable {
  const char* client;
  const char* type;
  int daysAgo;
  const char* reference;
  const char* details;
  const char* amount;
  const char* deposit;  // bank deposit number, blank for a credit note
};
inline constexpr std::array<Receivable, 3> kReceivables{{
    {"HARBLAW", "CSH", 2, "CHQ 004512", "Cheque", "250.00", "D0412"},
    {"MASCAUTO", "CSH", 1, "EFT 88120", "Direct deposit", "129.37", "D0413"},
    {"PARRAPRT", "C/N", 1, "CN 1001", "Late delivery credit", "15.00", ""},
}};

// The pallet warehouse: Mascot Auto Parts keeps its stock in it.
inline constexpr const char* kWarehouse = "SYD1";
inline constexpr const char* kWarehouseName = "ALEXANDRIA WAREHOUSE";
inline constexpr const char* kWarehouseClient = "MASCAUTO";
struct WarehouseRate {
  const char* group;
  bool newGroup;  // the first rate of its charge group
  const char* type;
  const char* rate;  // per pallet or unit (a week for storage)
};
inline constexpr std::array<WarehouseRate, 6> kWarehouseRates{{
    {"PALLET", true, "Pallet Storage", "6.50"},
    {"PALLET", false, "Pallet In", "4.00"},
    {"PALLET", false, "Pallet Out", "4.00"},
    {"LOOSE", true, "Unit Storage", "0.15"},
    {"LOOSE", false, "Unit In", "0.25"},
    {"LOOSE", false, "Unit Out", "0.35"},
}};
struct Product {
  const char* code;
  const char* description;
  const char* group;
  std::int16_t palletQty;
  std::uint32_t pallets;  // received on the demonstration stock-in order
  std::uint32_t units;    // loose units received
};
inline constexpr std::array<Product, 2> kProducts{{
    {"BRK-PAD-F", "Brake pads, front (box)", "PALLET", 40, 3, 12},
    {"ALT-12V", "Alternator 12V 90A", "LOOSE", 0, 0, 18},
}};

// What happens to a demonstration job after it is booked.
enum class Progress { Booked, Despatched, PickedUp, Delivered, InAccounts };

struct Job {
  const char* client;
  const char* service;  // blank: the client's default service
  int daysAgo;          // job date: today minus this many days
  int readyHour, readyMinute;
  const char* toSuburb;
  const char* toLine1;
  const char* toLine2;
  std::int32_t items;
  const char* weight;
  const char* reference;
  const char* contact;
  std::int16_t driver;  // 0: not despatched
  Progress progress;
  const char* podName;  // the receiver, for delivered jobs
};
inline constexpr std::array<Job, 7> kJobs{{
    {"HARBLAW", "STD", 1, 9, 15, "PARRAMATTA", "NSW Land and Environment Court", "Level 4, 12 Macquarie St",
     2, "3.5", "MATTER 22-0413", "Anna Cho", 12, Progress::InAccounts, "J. FERGUSON"},
    {"PARRAPRT", "EXP", 1, 14, 40, "SYDNEY", "Town Hall Events Office", "483 George Street", 1, "4.0",
     "PO 55120", "Megan Doyle", 12, Progress::Delivered, "K. WALSH"},
    {"MASCAUTO", "", 1, 10, 30, "BANKSTOWN", "Bankstown Smash Repairs", "7 Marion Street", 3, "185.0",
     "INV 80331", "Raj Patel", 21, Progress::InAccounts, "T. HALL"},
    {"MASCAUTO", "", 0, 8, 45, "LIVERPOOL", "Liverpool Motor Group", "220 Hume Highway", 6, "320.0",
     "INV 80412", "Raj Patel", 21, Progress::PickedUp, ""},
    {"PARRAPRT", "", 0, 9, 30, "CHATSWOOD", "Chatswood Chase Centre Mgmt", "345 Victoria Avenue", 4, "38.0",
     "PO 55187", "Megan Doyle", 11, Progress::Despatched, ""},
    {"HARBLAW", "", 0, 10, 5, "NORTH SYDNEY", "Beacon Insurance Ltd", "Level 9, 100 Miller Street", 1, "0.5",
     "MATTER 23-0107", "Anna Cho", 0, Progress::Booked, ""},
    {"PARRAPRT", "", 0, 11, 0, "ALEXANDRIA", "Eveleigh Markets", "Shop 2, 5 Bourke Road", 8, "62.5",
     "PO 55190", "Megan Doyle", 0, Progress::Booked, ""},
}};

// The partner carrier the company hands some of its jobs to, and its login on the agent
// portal. The login's password is VOK_DEMO_WEB_PASSWORD as the company is loaded; without
// it the login has none and cannot be used until the office gives it one (web users).
inline constexpr const char* kAgentCode = "COASTAL";
inline constexpr const char* kAgentCompany = "Coastal Freight Agents";
inline constexpr const char* kAgentLogin = "dispatch";
inline constexpr const char* kAgentUser = "Coastal Dispatch";
// The jobs of kJobs handed to the agent (by their place): yesterday's delivered one,
// today's picked-up one and today's one still waiting for its pick-up.
inline constexpr std::array<std::size_t, 3> kAgentJobs{1, 3, 5};

}  // namespace vok::demo::data
