/*
 * Turns a page into bytes and back. The drawing methods append records to a Page, encodePage puts
 * them out field by field through Writer, and readPageFile takes the same fields in the same order
 * through Reader, so a change on one side needs its twin on the other. Both copy raw memory, which
 * ties the format to the host's byte order. Reader refuses to step past its data, and one refused
 * read ends the whole parse.
 */
#include "platform/report/page_file.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/report/whole_file.h"

namespace vok::report {

namespace {

// Eight characters with no closing zero, so it is compared with memcmp and not as a string.
constexpr char kSignature[8] = {'V', 'O', 'K', 'P', 'A', 'G', 'E', '1'};
constexpr std::uint32_t kMaxString = 1u << 24;  // a page's text or path is never this long
constexpr std::uint32_t kMaxRecords = 1u << 22;

static_assert(std::endian::native == std::endian::little, "page files are written little-endian");

// Appends to the caller's buffer, so a writer of many pages reuses one allocation.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  void bytes(const void* p, std::size_t n) { out_.append(static_cast<const char*>(p), n); }
  void u8(std::uint8_t v) { bytes(&v, 1); }
  void u32(std::uint32_t v) { bytes(&v, 4); }
  void f64(double v) { bytes(&v, 8); }
  void str(const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size()));
    bytes(s.data(), s.size());
  }

 private:
  std::string& out_;
};

class Reader {
 public:
  explicit Reader(const std::string& data) : data_(data) {}
  bool bytes(void* p, std::size_t n) {
    // pos_ never passes the size, so the subtraction cannot wrap, whereas pos_ + n could overflow
    // for a huge n.
    if (data_.size() - pos_ < n) return false;
    std::memcpy(p, data_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool u8(std::uint8_t& v) { return bytes(&v, 1); }
  bool u32(std::uint32_t& v) { return bytes(&v, 4); }
  bool f64(double& v) { return bytes(&v, 8); }
  bool str(std::string& s) {
    std::uint32_t n = 0;
    // The count is checked against the bytes left before anything is allocated: a count of 11 with
    // 10 bytes left is refused.
    if (!u32(n) || n > kMaxString || data_.size() - pos_ < n) return false;
    s.assign(data_.data() + pos_, n);
    pos_ += n;
    return true;
  }

 private:
  const std::string& data_;
  std::size_t pos_ = 0;
};

}  // namespace

void Page::text(double x, double y, std::string t, const Font& font, double w, Align align,
                std::uint32_t colour) {
  DrawRecord& r = records.emplace_back();  // made in place: a page holds hundreds
  r.kind = RecordKind::Text;
  r.colour = colour;
  r.x = x;
  r.y = y;
  r.w = w;
  // The line box is 1.2 times the font size, so a 10 point font gives h = 12.
  r.h = font.size * 1.2;
  r.font = font;
  r.align = align;
  r.text = std::move(t);
}

void Page::line(double x1, double y1, double x2, double y2, double penWidth) {
  DrawRecord& r = records.emplace_back();
  r.kind = RecordKind::Line;
  r.x = x1;
  r.y = y1;
  // An offset that may be negative: a line from x 100 to x 40 gets w = -60, and drawing adds it
  // back to x.
  r.w = x2 - x1;
  r.h = y2 - y1;
  r.penWidth = penWidth;
}

void Page::box(double x, double y, double w, double h, std::uint32_t fill, double penWidth) {
  DrawRecord& r = records.emplace_back();
  r.kind = RecordKind::Box;
  r.x = x;
  r.y = y;
  r.w = w;
  r.h = h;
  r.fill = fill;
  r.penWidth = penWidth;
}

void Page::image(double x, double y, double w, double h, std::string path) {
  DrawRecord& r = records.emplace_back();
  r.kind = RecordKind::Image;
  r.x = x;
  r.y = y;
  r.w = w;
  r.h = h;
  r.text = std::move(path);
}

void encodePage(const Page& page, std::string& out) {
  out.clear();
  Writer w(out);
  w.bytes(kSignature, sizeof kSignature);
  w.f64(page.width);
  w.f64(page.height);
  w.u8(page.landscape ? 1 : 0);
  w.u32(static_cast<std::uint32_t>(page.records.size()));
  for (const DrawRecord& r : page.records) {
    w.u8(static_cast<std::uint8_t>(r.kind));
    w.f64(r.x);
    w.f64(r.y);
    w.f64(r.w);
    w.f64(r.h);
    w.u32(r.colour);
    w.u32(r.fill);
    w.f64(r.penWidth);
    // Only text and image records have a tail. The reader must branch on the kind in the same way,
    // or each later record is read from the wrong offset.
    if (r.kind == RecordKind::Text) {
      w.f64(r.font.size);
      // Bold and underlined without italic gives 1 | 4 = 5.
      w.u8(static_cast<std::uint8_t>((r.font.bold ? 1 : 0) | (r.font.italic ? 2 : 0) |
                                     (r.font.underline ? 4 : 0)));
      w.u8(static_cast<std::uint8_t>(r.align));
      w.str(r.font.name);
      w.str(r.text);
    } else if (r.kind == RecordKind::Image) {
      w.str(r.text);
    }
  }
}

bool writePageFile(const Page& page, const std::string& path) {
  std::string data;
  encodePage(page, data);
  std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Flushed here so that a full disk shows in the stream's state before the rename; the
    // destructor would report nothing.
    out.flush();
    if (!out) {
      out.close();
      std::remove(temp.c_str());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) std::remove(temp.c_str());
  return !ec;
}

bool readPageFile(const std::string& path, Page& page) {
  page = Page{};
  std::string data;
  if (!readWholeFile(path, data)) return false;
  Reader r(data);
  char signature[8];
  if (!r.bytes(signature, 8) || std::memcmp(signature, kSignature, 8) != 0) return false;
  // Filled apart from the caller's page and moved over only at the end, so a failure midway leaves
  // the caller the empty page set above.
  Page p;
  std::uint8_t landscape = 0;
  std::uint32_t count = 0;
  if (!r.f64(p.width) || !r.f64(p.height) || !r.u8(landscape) || !r.u32(count) || count > kMaxRecords)
    return false;
  p.landscape = landscape != 0;
  p.records.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    DrawRecord d;
    std::uint8_t kind = 0;
    // The kind decides how long the record is, so after an unknown one the next record could not
    // be found.
    if (!r.u8(kind) || kind < 1 || kind > 4) return false;
    d.kind = static_cast<RecordKind>(kind);
    if (!r.f64(d.x) || !r.f64(d.y) || !r.f64(d.w) || !r.f64(d.h) || !r.u32(d.colour) || !r.u32(d.fill) ||
        !r.f64(d.penWidth))
      return false;
    if (d.kind == RecordKind::Text) {
      std::uint8_t flags = 0, align = 0;
      if (!r.f64(d.font.size) || !r.u8(flags) || !r.u8(align) || align > 2 || !r.str(d.font.name) ||
          !r.str(d.text))
        return false;
      d.font.bold = flags & 1;
      d.font.italic = flags & 2;
      d.font.underline = flags & 4;
      d.align = static_cast<Align>(align);
    } else if (d.kind == RecordKind::Image) {
      if (!r.str(d.text)) return false;
    }
    p.records.push_back(std::move(d));
  }
  page = std::move(p);
  return true;
}

bool readPageSize(const std::string& path, double& width, double& height) {
  std::ifstream in(path, std::ios::binary);
  // 8 signature bytes and two doubles make 24 bytes; a shorter file fails the read.
  std::string head(sizeof kSignature + 2 * sizeof(double), '\0');
  if (!in || !in.read(head.data(), static_cast<std::streamsize>(head.size()))) return false;
  Reader r(head);
  char signature[8];
  double w = 0, h = 0;
  if (!r.bytes(signature, 8) || std::memcmp(signature, kSignature, 8) != 0 || !r.f64(w) || !r.f64(h))
    return false;
  width = w;
  height = h;
  return true;
}

}  // namespace vok::report
