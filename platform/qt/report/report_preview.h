#pragma once
// The desktop's print preview: a window that shows a report's page files (zoom, page
// through), prints them through Qt's print support and saves them as PDF through the
// report's PDF output. "&Print" confirms the preview (the report then goes on to its
// printer and PDF steps); "&Close" ends it unconfirmed.
#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QComboBox;
class QScrollArea;

namespace vok::qt {

class PageView;

class ReportPreview : public QDialog {
 public:
  ReportPreview(std::vector<std::string> pageFiles, const QString& title, QWidget* parent = nullptr);

  // Takes all the room of its screen, its frame included: what a window manager's
  // maximize gives, where no window manager maximizes it.
  void fillScreen();

  int pageCount() const { return static_cast<int>(pages_.size()); }
  int currentPage() const { return current_; }  // 0-based
  void showPage(int index);
  void setZoom(double zoom);  // 1.0 = 100 %
  double zoom() const { return zoom_; }
  // Writes the pages as a PDF file; false when it could not be written.
  bool saveAsPdf(const QString& path);

 private:
  void updateView();

  std::vector<std::string> pages_;
  int current_ = 0;
  double zoom_ = 1.0;
  PageView* view_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
};

// Prints page files through a print dialog; false when cancelled or nothing printed.
bool printPages(const std::vector<std::string>& pageFiles, const QString& title, QWidget* parent);

// Prints page files without a dialog, each page at its own paper size: to the named
// printer through CUPS (empty: the default printer), or, when `outputFile` is given,
// into that PDF file through Qt's PDF printer. False when nothing was printed (no such
// printer, a page file that cannot be read, a printer that refused).
bool printPagesTo(const std::vector<std::string>& pageFiles, const QString& title, const QString& printerName,
                  const QString& outputFile = {});

// Makes the preview and the printer the reports' hooks: a report on any thread shows its
// preview on the GUI thread and waits for it.
void installReportPreview(QWidget* parent);

}  // namespace vok::qt
