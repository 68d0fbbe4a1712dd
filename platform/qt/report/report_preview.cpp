#include "platform/qt/report/report_preview.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/qt/report/page_painter.h"
#include "platform/report/output_hooks.h"
#include "platform/report/pdf_output.h"

namespace vok::qt {

class PageView : public QWidget {
 public:
  void setPage(report::Page page, double scale) {
    page_ = std::move(page);
    scale_ = scale;
    setFixedSize(static_cast<int>(page_.width * scale_) + 1, static_cast<int>(page_.height * scale_) + 1);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintPage(painter, page_, scale_);
  }

 private:
  report::Page page_;
  double scale_ = 1;
};

namespace {

// The part of the screen a window of `parent` opens on that windows may take (the primary
// screen's without a parent); empty without a screen.
QRect screenRoom(const QWidget* parent) {
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

ReportPreview::ReportPreview(std::vector<std::string> pageFiles, const QString& title, QWidget* parent)
    : QDialog(parent), pages_(std::move(pageFiles)) {
  setWindowTitle(title.isEmpty() ? QStringLiteral("Print Preview") : title);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  auto button = [&](const QString& text, auto slot) {
    auto* b = new QPushButton(text, this);
    connect(b, &QPushButton::clicked, this, slot);
    bar->addWidget(b);
    return b;
  };
  button(QStringLiteral("|<"), [this] { showPage(0); });
  button(QStringLiteral("<"), [this] { showPage(current_ - 1); });
  pageLabel_ = new QLabel(this);
  bar->addWidget(pageLabel_);
  button(QStringLiteral(">"), [this] { showPage(current_ + 1); });
  button(QStringLiteral(">|"), [this] { showPage(pageCount() - 1); });
  zoomBox_ = new QComboBox(this);
  for (int z : {50, 75, 100, 125, 150, 200, 300}) zoomBox_->addItem(QString::number(z) + "%", z / 100.0);
  zoomBox_->setCurrentIndex(2);
  connect(zoomBox_, &QComboBox::currentIndexChanged, this,
          [this](int i) { setZoom(zoomBox_->itemData(i).toDouble()); });
  bar->addWidget(zoomBox_);
  button(QStringLiteral("Save as PDF..."), [this] {
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as PDF"), QString(),
                                                QStringLiteral("PDF files (*.pdf)"));
    if (!path.isEmpty() && !saveAsPdf(path))
      QMessageBox::warning(this, QStringLiteral("PDF Not Written"),
                           QStringLiteral("The PDF file %1 could not be written.").arg(path));
  });
  bar->addStretch();
  layout->addLayout(bar);
  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignHCenter);
  view_ = new PageView;
  scroll_->setWidget(view_);
  scroll_->setBackgroundRole(QPalette::Dark);
  layout->addWidget(scroll_, 1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("&Print"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // A page at 100 % wants about 900 x 1000; on a smaller screen the preview takes what
  // the screen has (less a title bar), its Print and Close in sight, and scrolls the page.
  QSize size(900, 1000);
  if (const QRect room = screenRoom(parent); !room.isEmpty())
    size = size.boundedTo(room.size() - QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight)));
  resize(size);
  updateView();
}

void ReportPreview::fillScreen() {
  const QRect room = screenRoom(parentWidget());
  if (room.isEmpty()) return;
  winId();  // the platform's window, which knows the frame it draws around the preview
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  setGeometry(room.marginsRemoved(frame));
}

void ReportPreview::showPage(int index) {
  if (pages_.empty()) return;
  current_ = std::clamp(index, 0, pageCount() - 1);
  updateView();
}

void ReportPreview::setZoom(double zoom) {
  zoom_ = std::clamp(zoom, 0.1, 8.0);
  updateView();
}

void ReportPreview::updateView() {
  report::Page page;
  if (!pages_.empty()) report::readPageFile(pages_[static_cast<std::size_t>(current_)], page);
  // One point is 1/72 inch; the screen shows it at its logical resolution.
  view_->setPage(std::move(page), zoom_ * logicalDpiX() / 72.0);
  pageLabel_->setText(
      QStringLiteral("Page %1 of %2").arg(pages_.empty() ? 0 : current_ + 1).arg(pageCount()));
}

bool ReportPreview::saveAsPdf(const QString& path) {
  report::PdfOutput pdf;
  pdf.init(path.toStdString(), "", false, 0);
  pdf.setTitle(windowTitle().toStdString());
  pdf.enableLinkAnalyzer(1);
  return pdf.generatePdf(pages_);
}

namespace {

// Each page at its own paper size and orientation, in points.
void fitPrinterTo(QPrinter& printer, const report::Page& page) {
  const bool landscape = page.width > page.height;
  QSizeF size = landscape ? QSizeF(page.height, page.width) : QSizeF(page.width, page.height);
  printer.setPageSize(QPageSize(size, QPageSize::Point));
  printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// Paints the pages onto a printer set up by the caller; false when none was printed.
bool paintPagesTo(QPrinter& printer, const std::vector<std::string>& pageFiles) {
  std::vector<report::Page> pages;
  for (const std::string& file : pageFiles) {
    report::Page page;
    if (report::readPageFile(file, page)) pages.push_back(std::move(page));
  }
  if (pages.empty()) return false;
  printer.setFullPage(true);
  fitPrinterTo(printer, pages.front());
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) {
      fitPrinterTo(printer, pages[i]);
      if (!printer.newPage()) return false;
    }
    paintPage(painter, pages[i], printer.resolution() / 72.0);
  }
  return painter.end();
}

}  // namespace

bool printPages(const std::vector<std::string>& pageFiles, const QString& title, QWidget* parent) {
  if (pageFiles.empty()) return false;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(title);
  QPrintDialog dialog(&printer, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  return paintPagesTo(printer, pageFiles);
}

bool printPagesTo(const std::vector<std::string>& pageFiles, const QString& title, const QString& printerName,
                  const QString& outputFile) {
  if (pageFiles.empty()) return false;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(title);
  if (!outputFile.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(outputFile);
  } else {
    if (!printerName.isEmpty()) printer.setPrinterName(printerName);
    if (!printer.isValid()) return false;  // no such printer (or no CUPS printer at all)
  }
  return paintPagesTo(printer, pageFiles);
}

namespace {

// Runs `f` on the GUI thread and waits for its answer.
template <class F>
bool onGuiThread(QWidget* parent, F f) {
  if (QThread::currentThread() == qApp->thread()) return f();
  bool answer = false;
  QMetaObject::invokeMethod(
      parent ? static_cast<QObject*>(parent) : qApp, [&] { answer = f(); }, Qt::BlockingQueuedConnection);
  return answer;
}

}  // namespace

void installReportPreview(QWidget* parent) {
  report::setPreviewHook([parent](const std::vector<std::string>& pages, const std::string& title) {
    return onGuiThread(parent, [&] {
      ReportPreview preview(pages, QString::fromStdString(title), parent);
      // The screen's room first: without a window manager nothing maximizes, and the
      // preview still takes the screen as the main window does. Maximized when exec()
      // shows it: a dialog already shown before exec() never becomes the application's
      // modal window, and the windows beneath it would take input.
      preview.fillScreen();
      preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
      return preview.exec() == QDialog::Accepted;
    });
  });
  report::setPrintHook([parent](const std::vector<std::string>& pages, const std::string& title) {
    return onGuiThread(parent, [&] { return printPages(pages, QString::fromStdString(title), parent); });
  });
}

}  // namespace vok::qt
