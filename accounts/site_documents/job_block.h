#pragma once
// What the site edition's delivery note and client pre-alert share: the job block (the
// shipper and consignee, the driver lines, the eight header lines the site keys in, the
// job information lines, the picture), the goods lines and the job's totals, and the
// layout of both documents.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/clock_time.h"
#include "platform/base/date.h"
#include "platform/base/decimal.h"
#include "platform/report/report_layout.h"

namespace vok::site {

struct GoodsLine {
  std::string description, dims;
  long items = 0;
  Decimal weight, cubic;
};

struct JobBlock {
  std::string title;
  Date reportDate;
  std::uint32_t jobNo = 0;
  std::string clientCode, jobType, xref, driverInstr;
  std::array<std::string, 5> shipper, consignee;  // four detail lines and the suburb
  std::array<std::string, 8> headers;
  std::array<std::string, 5> driver, info;
  std::string image;
  Date pupDate, delDate;  // required pick-up and delivery
  Time pupTime, delTime;
  std::string customs;
  long items = 0;
  Decimal weight, cubic;
  GoodsLine goods;  // the goods line being printed
  std::string preparedBy;
};

// The eight header settings ("Driver Delivery Note Header 1" ..., 60 characters each) and
// the picture setting.
void readHeaderSettings(JobBlock& b);
// Reads the job; false when it is not on file (or not of `jobType` unless "ALL").
bool readJob(JobBlock& b, std::uint32_t jobNo, const std::string& jobType = "ALL");
// The five driver lines of a driver and truck; blank when the driver is not on file.
void readDriverLines(JobBlock& b, int driverCode, const std::string& truckReg);
// Appends the non-blank container numbers and bills of lading of the job's detail lines
// (of one truck, unless blank) after a single blank each. False when the select failed.
bool collectContainers(std::uint32_t jobNo, const std::string& truckReg, std::string& containers,
                       std::string& billsOfLading);
// The job's detail lines (of one truck, unless blank) as goods lines.
std::vector<GoodsLine> detailGoods(std::uint32_t jobNo, const std::string& truckReg, bool* failed = nullptr);
// "day MON year  hh:mm" of a required date and time.
std::string dateAndTime(Date d, Time time);

report::ReportLayout jobBlockLayout(const JobBlock& b, bool preAlert);

}  // namespace vok::site
