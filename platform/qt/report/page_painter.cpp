/*
 * Paints one report page by replaying its records in order, so later ones cover earlier ones.
 * Positions and sizes are in page units from the top left corner, and the painter's scale turns
 * them into the caller's units. The caller's painter state is restored at the end.
 */
#include "platform/qt/report/page_painter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>

#include "platform/report/pdf_draw.h"

namespace vok::qt {

namespace {

QColor colourOf(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QFont fontOf(const report::DrawRecord& r, const QPaintDevice* device) {
  QFont font(QString::fromStdString(report::fontFamilyFor(r.font.name)));
  // One unit of the painter is one point: the font's height in points is its size.
  double dpi = device ? device->logicalDpiY() : 96.0;
  // Qt multiplies a point size by dpi / 72, which this cancels: size 12 at 96 dpi is set as 9
  // points and comes out 12 units high.
  font.setPointSizeF(r.font.size * 72.0 / dpi);
  font.setBold(r.font.bold);
  font.setItalic(r.font.italic);
  font.setUnderline(r.font.underline);
  return font;
}

}  // namespace

void paintPage(QPainter& painter, const report::Page& page, double scale) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(scale, scale);
  painter.fillRect(QRectF(0, 0, page.width, page.height), Qt::white);
  for (const report::DrawRecord& r : page.records) {
    switch (r.kind) {
      case report::RecordKind::Text: {
        if (r.text.empty()) break;
        QFont font = fontOf(r, painter.device());
        QFontMetricsF metrics(font, painter.device());
        QString text = QString::fromStdString(r.text);
        double x = r.x, width = metrics.horizontalAdvance(text);
        // With x 100, w 50 and a text 30 wide, right gives 120 and centre 110. Without a width the
        // text starts at x.
        if (r.w > 0 && r.align == report::Align::Right) x = r.x + r.w - width;
        if (r.w > 0 && r.align == report::Align::Centre) x = r.x + (r.w - width) / 2;
        painter.setFont(font);
        painter.setPen(colourOf(r.colour));
        // drawText() takes the baseline, while the record's y is the top of the text.
        painter.drawText(QPointF(x, r.y + metrics.ascent()), text);
        break;
      }
      case report::RecordKind::Line:
        // A pen of width 0 would be one pixel wide at any scale; 0.25 scales with the page.
        painter.setPen(QPen(colourOf(r.colour), r.penWidth > 0 ? r.penWidth : 0.25));
        painter.drawLine(QPointF(r.x, r.y), QPointF(r.x + r.w, r.y + r.h));
        break;
      case report::RecordKind::Box:
        painter.setPen(r.penWidth > 0 ? QPen(colourOf(r.colour), r.penWidth) : QPen(Qt::NoPen));
        painter.setBrush(r.fill == report::kNoFill ? QBrush(Qt::NoBrush) : QBrush(colourOf(r.fill)));
        painter.drawRect(QRectF(r.x, r.y, r.w, r.h));
        painter.setBrush(Qt::NoBrush);
        break;
      case report::RecordKind::Image: {
        // The record's text is the image's file name, read again at each painting; an image that
        // fails to load is skipped.
        QImage image(QString::fromStdString(r.text));
        if (!image.isNull()) painter.drawImage(QRectF(r.x, r.y, r.w, r.h), image);
        break;
      }
    }
  }
  painter.restore();
}

}  // namespace vok::qt
