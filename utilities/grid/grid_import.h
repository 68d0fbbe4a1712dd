#pragma once
// The import of the locality and distance grids from two comma-separated files into
// LOCFILE and DISTFILE. Rows are only added, never changed or deleted. Each batch of
// rows is one transaction: a row the file gets wrong (a field that is not a number)
// is reported by its line and left out, a row whose key is already there (a place
// name, or a pair of grid numbers) is reported and left out, and neither loses the
// rest of its batch. A database failure undoes its batch, is reported with the line
// that failed, and stops the import; batches committed before it stay.
//
// A locality line: grid number, name, postcode, then seven fields the import does not
// use, and an optional eleventh field, the state. Without it the state is the setting
// "Grid Import State" (NSW when that is empty). A distance line: from grid number, to
// grid number, kilometres. Every field is cut to its width first (a grid number of
// more than four digits keeps its first four).
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vok::utilities {

inline constexpr const char* kGridStateSetting = "Grid Import State";
inline constexpr const char* kDefaultGridState = "NSW";
inline constexpr const char* kGridCountry = "AUSTRALIA";
inline constexpr std::size_t kGridBatchRows = 3000;

struct GridImportRequest {
  std::string localityFile;
  std::string distanceFile;
  std::size_t batchRows = kGridBatchRows;
  // Told the phase ("Upload Locfile", "Upload Distfile") and the current item.
  std::function<void(const std::string& phase, const std::string& item)> progress;
};

struct GridImportResult {
  // Set when nothing was read: the message the window shows for it.
  std::string refusal;
  std::size_t localitiesAdded = 0;
  std::size_t distancesAdded = 0;
  std::size_t batchesCommitted = 0;
  bool stopped = false;  // a database failure stopped the import
  // One line per row left out or failed: "distance file, line 7: ...".
  std::vector<std::string> problems;
};

// Splits one line of a comma-separated file into its fields (double quotes around a
// field may hold commas; "" inside them is one quote). A trailing carriage return is
// not part of the last field.
std::vector<std::string> splitCsvLine(std::string line);

GridImportResult importGrid(const GridImportRequest& request);

}  // namespace vok::utilities

// The window "Import CSV grid files into MySQL tables": both file names, OK imports.
void ImportCSV_grid();
