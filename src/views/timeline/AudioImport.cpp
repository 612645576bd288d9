#include "views/timeline/AudioImport.h"

#include <QCoreApplication>
#include <QThreadPool>

#include "host/DiagnosticLog.h"
#include "host/HostServices.h"
#include "io/DataUrl.h"
#include "io/FileAccess.h"
#include "media/AudioDecoder.h"
#include "model/Stores.h"
#include "model/TimelineEditing.h"

namespace rigwell {

namespace {

void reportFailure(HostServices& host, const std::string& reason) {
    diag::error("Failed to load audio file:", reason);
    host.showMessage("Failed to load audio file: " + reason + ". Check console for details.");
}

// Only a file that decodes becomes the track: a damaged one would replace
// the good track with silence and reset its start.
void takeIfItDecodes(Stores& stores, HostServices& host, PickedFile file) {
    SharedText clip = file.dataUrl;
    QThreadPool::globalInstance()->start([&stores, &host, clip = std::move(clip), file = std::move(file)]() mutable {
        std::string failure;
        if (auto payload = decodeDataUrl(*clip); !payload) {
            failure = "the audio data is not a valid data URL";
        } else if (auto decoded = decodeAudio(payload->bytes); !decoded) {
            failure = decoded.error();
        }
        // Answered on the UI thread, where the stores live.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&stores, &host, failure = std::move(failure), file = std::move(file)]() mutable {
                if (!failure.empty()) return reportFailure(host, failure);
                setPreviewAudio(stores, std::move(file.dataUrl), std::move(file.name));
            },
            Qt::QueuedConnection);
    });
}

}  // namespace

void importPreviewAudio(Stores& stores, HostServices& host) {
    // The answer comes later; the stores and the host outlive the timeline.
    Stores* storesPtr = &stores;
    HostServices* hostPtr = &host;
    pickAudioFile(host, {audioFileFilter()}, [storesPtr, hostPtr](Result<std::optional<PickedFile>> picked) {
        if (!picked) {
            diag::error("Failed to load audio file:", picked.error());
            hostPtr->showMessage(diag::failureMessage("Failed to load audio file", picked.error()));
            return;
        }
        if (!picked.value()) return;  // cancelled
        takeIfItDecodes(*storesPtr, *hostPtr, std::move(*picked.value()));
    });
}

}  // namespace rigwell
