#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QByteArray>

#include "base/Result.h"

namespace rigwell {

// "frame-00000.png" for frame 0, and so on.
std::string frameFileName(int frameIndex);

// Writes the numbered frames of an image sequence as the folder's whole
// content. The new set is written into a hidden folder beside it, each file
// synced to the disk, and commit swaps the two folders in one rename: the
// folder shows the old set or the new one, never a mixture, and frames of an
// earlier, longer export do not survive. An export that fails, is cancelled
// or is killed leaves the folder as it was; the hidden folder of a killed
// one is removed by the next export beside it.
//
// The folder must be missing, empty or hold only frames: an export never
// replaces other files.
class FrameFolder {
public:
    static Result<std::unique_ptr<FrameFolder>> open(const std::string& folder);
    ~FrameFolder();  // removes the hidden folder unless it was swapped in
    FrameFolder(const FrameFolder&) = delete;
    FrameFolder& operator=(const FrameFolder&) = delete;

    Result<void> write(int frameIndex, const QByteArray& bytes);
    // Puts the written frames in place of the folder's content. Returns the
    // folder's path.
    Result<std::string> commit();

    // Called before each step of commit ("sync", "swap") with its name; a
    // failure it returns fails the commit there, as a fault of the disk would.
    using StepCheck = std::function<Result<void>(std::string_view step)>;
    void checkStepsWith(StepCheck check) { check_ = std::move(check); }

    // The hidden folder the frames are written into.
    const std::string& stagingPath() const { return staging_; }

private:
    FrameFolder(std::string folder, std::string staging, bool replaces);
    Result<void> step(std::string_view name) const;

    std::string folder_;
    std::string staging_;
    bool replaces_;  // the folder exists: commit swaps it
    bool committed_ = false;
    StepCheck check_;
};

}  // namespace rigwell
