/*
 * Adds a detached PKCS#7 signature to a PDF in two stages, because the signed byte offsets are
 * known only once the file is on disk. addSignatureField puts a signature field with a dummy byte
 * range and zeroed contents into the open document. After that document is written,
 * signWrittenFile finds the dummies, overwrites them without changing the file's length, and
 * stores the signature. verifyPdfSignature works on its own from the finished file. Rewriting the
 * file after signing would shift the offsets and break the signature.
 */
#include "platform/report/pdf_signature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "platform/report/whole_file.h"

namespace vok::report {

namespace {

// Ten digits each, so that any real offset fits in their place.
constexpr const char* kRangePlaceholder = "1111111111 1111111111 1111111111";

// Turns an OpenSSL free function into a deleter type, so that each early return below releases
// what was loaded.
template <class T, void (*F)(T*)>
struct Deleter {
  void operator()(T* p) const { F(p); }
};
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using P7Ptr = std::unique_ptr<PKCS7, Deleter<PKCS7, PKCS7_free>>;

// Frees the certificates as well as the stack. The wrapper exists because Deleter needs a function
// with a single argument.
void freeX509Stack(STACK_OF(X509) * s) { sk_X509_pop_free(s, X509_free); }
using ChainPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeX509Stack>>;

// Takes the oldest entry off OpenSSL's error queue, so a second call reports the next one. Code 0
// means that the queue is empty.
std::string opensslError() {
  unsigned long code = ERR_get_error();
  if (!code) return "unknown OpenSSL error";
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

// Source 1 reads a PEM certificate and a separate PEM key; any other source is read as a PFX file.
// `chain` is filled only from a PFX file and otherwise stays null. On failure `error` is set and
// the outputs must not be used.
bool loadSigner(const SignatureSettings& s, X509Ptr& cert, KeyPtr& key, ChainPtr& chain, std::string& error) {
  std::string data;
  if (s.source == 1) {
    std::string keyData;
    if (!readWholeFile(s.certFile, data) || !readWholeFile(s.keyFile, keyData)) {
      error = "cannot read the certificate or key file";
      return false;
    }
    // A memory BIO reads from the caller's buffer without copying it, so the string must outlive
    // the BIO.
    BioPtr certBio(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
    cert.reset(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
    BioPtr keyBio(BIO_new_mem_buf(keyData.data(), static_cast<int>(keyData.size())));
    // With no callback given, OpenSSL takes the last argument as the passphrase itself.
    key.reset(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, const_cast<char*>(s.password.c_str())));
  } else {
    if (!readWholeFile(s.pfxFile, data)) {
      error = "cannot read the PFX file";
      return false;
    }
    BioPtr bio(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
    std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>> p12(d2i_PKCS12_bio(bio.get(), nullptr));
    X509* c = nullptr;
    EVP_PKEY* k = nullptr;
    STACK_OF(X509)* ca = nullptr;
    if (!p12 || !PKCS12_parse(p12.get(), s.password.c_str(), &k, &c, &ca)) {
      error = "cannot open the PFX file: " + opensslError();
      return false;
    }
    // PKCS12_parse hands over ownership of all three objects, so they go straight into the owning
    // pointers.
    cert.reset(c);
    key.reset(k);
    chain.reset(ca);
  }
  // Catches a PEM file that did not parse as well as a key that belongs to another certificate.
  // The null tests must come first, as the comparison needs both objects.
  if (!cert || !key || X509_check_private_key(cert.get(), key.get()) != 1) {
    error = "the certificate and key do not load or do not match";
    return false;
  }
  return true;
}

// The time is taken in UTC, so the offset can be a fixed +00'00'. The text is 2 + 14 + 7 = 23
// characters long and fits the buffer.
std::string pdfDateNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "D:%Y%m%d%H%M%S+00'00'", &tm);
  return buf;
}

// Finds the placeholder's byte range array and the /Contents hex string after it.
bool findPlaceholder(const std::string& bytes, std::size_t& rangeOpen, std::size_t& rangeClose,
                     std::size_t& contentsOpen, std::size_t& contentsClose) {
  std::size_t at = bytes.find(kRangePlaceholder);
  if (at == std::string::npos) return false;
  rangeOpen = bytes.rfind('[', at);
  rangeClose = bytes.find(']', at);
  // The search for /Contents begins at the start of the dictionary and not at the array, so it
  // works whichever of the two keys was written first.
  std::size_t dictStart = bytes.rfind("<<", rangeOpen);
  std::size_t key = bytes.find("/Contents", dictStart);
  if (rangeOpen == std::string::npos || rangeClose == std::string::npos || key == std::string::npos)
    return false;
  contentsOpen = bytes.find('<', key);
  contentsClose = bytes.find('>', contentsOpen);
  return contentsOpen != std::string::npos && contentsClose != std::string::npos;
}

}  // namespace

// Page numbers count from 1, and -1 means the last page. A number outside the document makes
// pages.at throw. The returned placeholder carries the reserved size, which signWrittenFile needs
// later.
SignaturePlaceholder addSignatureField(QPDF& pdf, const SignatureSettings& s) {
  SignaturePlaceholder placeholder;
  auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
  int pageNo = s.page == -1 ? static_cast<int>(pages.size()) : s.page;
  QPDFObjectHandle page = pages.at(static_cast<std::size_t>(pageNo - 1)).getObjectHandle();

  QPDFObjectHandle sig =
      QPDFObjectHandle::parse(std::string("<< /Type /Sig /Filter /Adobe.PPKLite "
                                          "/SubFilter /adbe.pkcs7.detached /ByteRange [ 0 ") +
                              kRangePlaceholder + " ] >>");
  // Reserves the room for the signature; in the file each byte takes two hex digits.
  sig.replaceKey("/Contents", QPDFObjectHandle::newString(std::string(placeholder.contentsBytes, '\0')));
  sig.replaceKey("/M", QPDFObjectHandle::newString(pdfDateNow()));
  if (!s.reason.empty()) sig.replaceKey("/Reason", QPDFObjectHandle::newUnicodeString(s.reason));
  if (!s.location.empty()) sig.replaceKey("/Location", QPDFObjectHandle::newUnicodeString(s.location));
  if (!s.contactInfo.empty())
    sig.replaceKey("/ContactInfo", QPDFObjectHandle::newUnicodeString(s.contactInfo));
  sig = pdf.makeIndirectObject(sig);

  // Field and widget share one dictionary, which is why the same object is entered in the page's
  // /Annots and in the form's /Fields.
  QPDFObjectHandle field = QPDFObjectHandle::parse("<< /FT /Sig /Type /Annot /Subtype /Widget /F 132 >>");
  field.replaceKey("/T", QPDFObjectHandle::newUnicodeString("Signature1"));
  field.replaceKey("/V", sig);
  field.replaceKey("/P", page);
  field.replaceKey("/Rect",
                   QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(s.left, s.bottom, s.right, s.top)));
  field = pdf.makeIndirectObject(field);

  QPDFObjectHandle annots = page.getKey("/Annots");
  // An existing array is extended so that other annotations stay. A new one can be attached before
  // it is filled, because the handles share one object.
  if (!annots.isArray()) {
    annots = QPDFObjectHandle::newArray();
    page.replaceKey("/Annots", annots);
  }
  annots.appendItem(field);
  QPDFObjectHandle root = pdf.getRoot();
  QPDFObjectHandle form = root.getKey("/AcroForm");
  if (!form.isDictionary()) {
    form = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    root.replaceKey("/AcroForm", form);
  }
  QPDFObjectHandle fields = form.getKey("/Fields");
  if (!fields.isArray()) {
    fields = QPDFObjectHandle::newArray();
    form.replaceKey("/Fields", fields);
  }
  fields.appendItem(field);
  // 3 is 1 + 2: the document contains signatures, and it should be changed only by appending.
  form.replaceKey("/SigFlags", QPDFObjectHandle::newInteger(3));
  return placeholder;
}

// Works on a copy in memory and opens the file for writing only at the end, so a failure before
// that leaves the file on disk as it was.
bool signWrittenFile(const std::string& path, const SignatureSettings& s,
                     const SignaturePlaceholder& placeholder, std::string& error) {
  std::string bytes;
  if (!readWholeFile(path, bytes)) {
    error = "cannot read the written file";
    return false;
  }
  std::size_t rangeOpen, rangeClose, contentsOpen, contentsClose;
  if (!findPlaceholder(bytes, rangeOpen, rangeClose, contentsOpen, contentsClose)) {
    error = "the signature placeholder is missing from the written file";
    return false;
  }
  // The range covers everything except the contents string with its angle brackets. With '<' at
  // 1000 and '>' at 17385 in a file of 20000 bytes, it reads 0 1000 17386 2614.
  std::size_t afterContents = contentsClose + 1;
  std::string range = "[ 0 " + std::to_string(contentsOpen) + " " + std::to_string(afterContents) + " " +
                      std::to_string(bytes.size() - afterContents) + " ";
  std::size_t rangeLength = rangeClose + 1 - rangeOpen;
  if (range.size() + 1 > rangeLength) {
    error = "the file is too large for the signature placeholder";
    return false;
  }
  // Padding with spaces puts the new ']' exactly where the old one was. A different length would
  // shift the offsets just computed and those in the file's cross-reference data.
  range.resize(rangeLength - 1, ' ');
  range += ']';
  bytes.replace(rangeOpen, rangeLength, range);

  X509Ptr cert;
  KeyPtr key;
  ChainPtr chain;
  if (!loadSigner(s, cert, key, chain, error)) return false;
  // Taken after the range was filled in, because the range itself lies inside the signed bytes.
  std::string signedBytes = bytes.substr(0, contentsOpen) + bytes.substr(afterContents);
  BioPtr data(BIO_new_mem_buf(signedBytes.data(), static_cast<int>(signedBytes.size())));
  // Detached leaves the PDF bytes out of the signature; binary keeps OpenSSL from converting line
  // ends, which would change what is signed.
  P7Ptr p7(PKCS7_sign(cert.get(), key.get(), chain.get(), data.get(), PKCS7_DETACHED | PKCS7_BINARY));
  if (!p7) {
    error = "signing failed: " + opensslError();
    return false;
  }
  // A null pointer makes i2d_PKCS7 allocate the buffer, which therefore has to be freed on both
  // ways out.
  unsigned char* der = nullptr;
  int derLength = i2d_PKCS7(p7.get(), &der);
  // Checks the reserved size and also the digits really present between the brackets, since the
  // loop below writes two for each byte.
  if (derLength <= 0 || static_cast<std::size_t>(derLength) > placeholder.contentsBytes ||
      static_cast<std::size_t>(derLength) * 2 > contentsClose - contentsOpen - 1) {
    OPENSSL_free(der);
    error = "the signature does not fit its placeholder";
    return false;
  }
  static const char hex[] = "0123456789abcdef";
  // Byte 0xab at i = 0 puts 'a' at contentsOpen + 1 and 'b' right after it. Digits behind the
  // signature keep their zeros.
  for (int i = 0; i < derLength; ++i) {
    bytes[contentsOpen + 1 + 2 * static_cast<std::size_t>(i)] = hex[der[i] >> 4];
    bytes[contentsOpen + 2 + 2 * static_cast<std::size_t>(i)] = hex[der[i] & 15];
  }
  OPENSSL_free(der);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing first makes a failed write show in the stream state tested next.
  out.flush();
  if (!out) {
    error = "cannot write the signed file";
    return false;
  }
  return true;
}

// Returns the first signer's subject, or an empty string with `error` set. The result says that
// the bytes match the signature, not who vouches for the certificate.
std::string verifyPdfSignature(const std::string& path, std::string& error) {
  std::string bytes;
  if (!readWholeFile(path, bytes)) {
    error = "cannot read the file";
    return {};
  }
  // Searching from the end picks the last byte range in the file.
  std::size_t at = bytes.rfind("/ByteRange");
  if (at == std::string::npos) {
    error = "no signature";
    return {};
  }
  unsigned long long r[4] = {};
  if (std::sscanf(bytes.c_str() + at, "/ByteRange [ %llu %llu %llu %llu", &r[0], &r[1], &r[2], &r[3]) != 4 &&
      std::sscanf(bytes.c_str() + at, "/ByteRange [%llu %llu %llu %llu", &r[0], &r[1], &r[2], &r[3]) != 4) {
    error = "unreadable byte range";
    return {};
  }
  // The two spans must start at 0, end at the last byte and leave out just one bracketed string.
  // Bytes appended after signing therefore fail here.
  if (r[0] != 0 || r[2] < r[1] || r[2] + r[3] != bytes.size() || bytes[r[1]] != '<' ||
      bytes[r[2] - 1] != '>') {
    error = "the byte range does not cover the file";
    return {};
  }
  // Drops both brackets: with 1000 and 17386 from the range, 17386 - 1000 - 2 = 16384 digits
  // remain, or 8192 bytes.
  std::string hexText = bytes.substr(r[1] + 1, r[2] - r[1] - 2);
  std::string der;
  for (std::size_t i = 0; i + 1 < hexText.size(); i += 2) {
    der.push_back(static_cast<char>(std::stoi(hexText.substr(i, 2), nullptr, 16)));
  }
  // d2i_PKCS7 moves the pointer it is given, hence the separate variable. It stops at the end of
  // the encoded structure, so the zero padding does no harm.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  P7Ptr p7(d2i_PKCS7(nullptr, &p, static_cast<long>(der.size())));
  if (!p7) {
    error = "unreadable signature";
    return {};
  }
  // Joins the same two spans that signWrittenFile signed.
  std::string signedBytes = bytes.substr(0, r[1]) + bytes.substr(r[2], r[3]);
  BioPtr data(BIO_new_mem_buf(signedBytes.data(), static_cast<int>(signedBytes.size())));
  // The signer certificate is self-issued in tests and by small companies: check the
  // signature itself, not a chain to a trusted root.
  if (PKCS7_verify(p7.get(), nullptr, nullptr, data.get(), nullptr, PKCS7_NOVERIFY | PKCS7_BINARY) != 1) {
    error = "the signature does not verify: " + opensslError();
    return {};
  }
  ChainPtr signers(PKCS7_get0_signers(p7.get(), nullptr, 0));
  std::string subject;
  if (signers && sk_X509_num(signers.get()) > 0) {
    char buf[512];
    X509_NAME_oneline(X509_get_subject_name(sk_X509_value(signers.get(), 0)), buf, sizeof buf);
    subject = buf;
  }
  // PKCS7_get0_signers returns borrowed certificates: free only the stack.
  sk_X509_free(signers.release());
  return subject.empty() ? "(signed)" : subject;
}

}  // namespace vok::report
