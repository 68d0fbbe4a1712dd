#pragma once
// The digital signature of a written PDF: a signature field whose /Contents holds a
// detached PKCS#7 (CMS) signature over every byte of the file except that /Contents
// value itself (the /ByteRange), made with OpenSSL.
//
// Writing goes in two steps: the field is added with a zero-filled /Contents and a
// placeholder /ByteRange before the document is written; then the written bytes are
// signed and the two values are filled in place, keeping every offset.
#include <string>

#include "platform/report/pdf_edit.h"

class QPDF;

namespace vok::report {

struct SignaturePlaceholder {
  std::size_t contentsBytes = 8192;  // room for the DER signature
};

// Adds the signature field (invisible when its rectangle is empty) on the chosen page.
SignaturePlaceholder addSignatureField(QPDF& pdf, const SignatureSettings& signature);

// Signs the file written with the placeholder in place. False (with `error`) when the
// key or certificate cannot be loaded or the placeholder is not found.
bool signWrittenFile(const std::string& path, const SignatureSettings& signature,
                     const SignaturePlaceholder& placeholder, std::string& error);

// Checks a signed file: the byte range covers the whole file but the signature, and the
// PKCS#7 signature verifies against the signer certificate it carries. Answers the
// signer's subject, or empty with `error`.
std::string verifyPdfSignature(const std::string& path, std::string& error);

}  // namespace vok::report
