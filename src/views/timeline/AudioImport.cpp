#include "views/timeline/AudioImport.h"

#include "host/DiagnosticLog.h"
#include "host/HostServices.h"
#include "io/FileAccess.h"
#include "model/Stores.h"
#include "model/TimelineEditing.h"

namespace rigwell {

void importPreviewAudio(Stores& stores, HostServices& host) {
    // The answer comes later; the stores and the host outlive the timeline.
    Stores* storesPtr = &stores;
    HostServices* hostPtr = &host;
    pickAudioFile(host, {audioFileFilter()}, [storesPtr, hostPtr](Result<std::optional<PickedFile>> picked) {
        if (!picked) {
            diag::error("Failed to load audio file:", picked.error());
            hostPtr->showMessage("Failed to load audio file. Check console for details.");
            return;
        }
        if (!picked.value()) return;  // cancelled
        PickedFile& file = *picked.value();
        setPreviewAudio(*storesPtr, std::move(file.dataUrl), std::move(file.name));
    });
}

}  // namespace rigwell
