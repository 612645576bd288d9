// FFmpeg linked into the program: nothing to load.
#include "media/CodecLibraries.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace rigwell {

Result<void> loadCodecLibraries() {
    static std::once_flag quieted;
    std::call_once(quieted, [] {
        if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
    });
    return Result<void>::success();
}

}  // namespace rigwell
