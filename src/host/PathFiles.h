#pragma once

#include <QByteArray>
#include <functional>
#include <string>
#include <string_view>

#include "base/Result.h"

class QFile;

// Reading and writing files named by a path, on the calling thread, with no
// rule about which paths: the editor's HostServices puts its path rule in
// front of these, and rigwell-cli uses them with the paths it was given.
// Failures read "Could not read <path>: <reason>" or "Could not write ...".

namespace rigwell {

// A text printed piece by piece straight into the file.
using TextPieces = std::function<void(std::string_view)>;
using TextProducer = std::function<void(const TextPieces&)>;

Result<QByteArray> readFileAt(const std::string& path);
// The content decoded as UTF-8: a leading byte-order mark dropped, malformed
// sequences replaced by U+FFFD. Files over 2 GB are refused.
Result<std::string> readTextFileAt(const std::string& path);

// Create or replace, crash-safe: the content goes to a temporary file beside
// the target, is flushed and renamed over it. On failure, an exception from
// `produce` included, the old file stays exactly as it was. `replaced`, when
// given, is left holding the replaced file open so that its blocks are freed
// when the caller closes it rather than inside the rename (Unix only).
Result<void> writeTextFileAt(const std::string& path, const TextProducer& produce, QFile* replaced = nullptr);
Result<void> writeFileAt(const std::string& path, const QByteArray& bytes);

}  // namespace rigwell
