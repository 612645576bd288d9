#pragma once

#include <memory>
#include <string>

#include <QByteArray>

#include "base/Result.h"

class QTemporaryDir;

namespace rigwell {

// "frame-00000.png" for frame 0, and so on.
std::string frameFileName(int frameIndex);

// Writes the numbered frames of an image sequence into a folder, created if
// missing. They are written into a hidden folder inside it first and moved
// into place only by commit, so an export that fails or is cancelled leaves
// the folder as it was.
class FrameFolder {
public:
    static Result<std::unique_ptr<FrameFolder>> open(const std::string& folder);
    ~FrameFolder();
    FrameFolder(const FrameFolder&) = delete;
    FrameFolder& operator=(const FrameFolder&) = delete;

    Result<void> write(int frameIndex, const QByteArray& bytes);
    // Moves every written frame into the folder, replacing frames of the same
    // name. Returns the folder's path.
    Result<std::string> commit();

private:
    FrameFolder(std::string folder, std::unique_ptr<QTemporaryDir> staging);

    std::string folder_;
    std::unique_ptr<QTemporaryDir> staging_;
    int written_ = 0;
};

}  // namespace rigwell
