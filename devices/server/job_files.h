#pragma once
// Pictures and signatures sent by the devices, and the check whether a delivered job is
// complete (every stop that needs a signature has its signature image).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "devices/messages/device_message.h"
#include "devices/server/device_server.h"
#include "platform/db/work.h"

namespace vok::devices {

// RFC 4648 base64 decoded in-process; line breaks and blanks between the characters are
// allowed. Nothing (nullopt) for any other character or a broken end.
std::optional<std::string> decodeBase64(std::string_view text);

// The file extensions a device may send, lower-cased, without a dot; empty when the
// extension is not one of them.
std::string allowedExtension(std::string_view ext);

// SaveBinaryFile: the BINARY message's file written under the picture or signature
// folder of its job; refused (nothing written) for a job id that is not digits, a
// position outside 0..999, an extension not on the list, or content that is not base64.
// A picture is owed in `work` (named by the time it is decided) and written once that has
// committed; a picture not written then stays owed for writeOwedPictures.
Outcome saveBinaryFile(DeviceServer& server, db::Work& work, const DeviceValues& values);

// The pictures still owed (a server stopped after their reply's commit, a folder that
// could not be written): each written under the name its reply gave it, and listed.
void writeOwedPictures(DeviceServer& server);

struct JobCompletion {
  bool ok = true;  // false: a statement failed (the caller rolls back)
  bool delivered = false;
  bool signaturesPresent = false;
};

// CheckJobCompletion: records a delivered and signed job in COMPLETEDJOBS (once) and
// drops its check row; a job not yet complete keeps or gets its check row. The job and
// its legs are read with a lock (the rule at jobrules::lockJob): a reply's work holds the
// job already and reads what is committed now, not the chunk's first snapshot; the purge's
// own work holds them while it checks.
JobCompletion checkJobCompletion(DeviceServer& server, std::uint32_t jobNo);

// EnsureJobCheckRow: the job's one JOBCHECK row.
bool ensureJobCheckRow(DeviceServer& server, std::uint32_t jobNo);

// The signature image of a stop (F/S/J_NNN.gif).
std::string signatureImagePath(const DeviceServer& server, std::uint32_t jobNo, int position);

}  // namespace vok::devices
