#include "app/ImportFlows.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <exception>
#include <new>

#include "app/FileDialogs.h"
#include "host/DiagnosticLog.h"
#include "host/HostServices.h"
#include "io/DataUrl.h"
#include "io/PathRules.h"
#include "media/AudioDecoder.h"
#include "model/SlotEditing.h"
#include "model/Stores.h"
#include "model/TimelineEditing.h"
#include "render/ImageCache.h"
#include "render/ImageDecoder.h"
#include "views/toolbar/ToolbarBackground.h"

namespace rigwell {

namespace {

void reportFailure(HostServices& host, const std::string& reason) {
    diag::error("Failed to load audio file:", reason);
    host.showMessage("Failed to load audio file: " + reason + ".");
}

// Only a file that decodes becomes the track: a damaged one would replace
// the good track with silence and reset its start.
void takeIfItDecodes(Stores& stores, HostServices& host, PickedFile file) {
    SharedText clip = file.dataUrl;
    QThreadPool::globalInstance()->start([&stores, &host, clip = std::move(clip), file = std::move(file)]() mutable {
        std::string failure;
        // A failure of any kind is answered: nothing thrown may leave the worker.
        try {
            if (auto payload = decodeDataUrl(*clip); !payload) {
                failure = "the audio data is not a valid data URL";
            } else if (auto decoded = decodeAudio(payload->bytes); !decoded) {
                failure = decoded.error();
            }
        } catch (const std::bad_alloc&) {
            failure = "not enough memory to decode the audio";
        } catch (const std::exception& thrown) {
            failure = thrown.what();
        }
        // Answered on the UI thread, where the stores live.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&stores, &host, failure = std::move(failure), file = std::move(file)]() mutable {
                if (!failure.empty()) return reportFailure(host, file.name + ": " + failure);
                setPreviewAudio(stores, std::move(file.dataUrl), std::move(file.name));
            },
            Qt::QueuedConnection);
    });
}

}  // namespace

void attachImageFlow(Stores& stores, HostServices& host, SlotId slotId) {
    // The answers come later; the stores and the host outlive the editor's views.
    pickImageFile(host, {imagesFileFilter()}, [&stores, &host, slotId](Result<std::optional<PickedFile>> picked) {
        if (!picked) {
            diag::error("Failed to upload image:", picked.error());
            host.showMessage(diag::failureMessage("Failed to upload image", picked.error()));
            return;
        }
        if (!picked.value()) return;  // cancelled
        PickedFile file = std::move(*picked.value());
        const SharedText data = file.dataUrl;
        loadImage(data, &host, [&stores, &host, slotId, file = std::move(file)](const ImageLoadResult& decoded) {
            if (!decoded.ok()) {
                const std::string reason = file.name + ": " + decoded.error.toStdString();
                diag::error("Failed to decode image:", reason);
                host.showMessage("Failed to decode image: " + reason + ".");
                return;
            }
            // Deleted while the dialog or the decode ran: nothing to attach to.
            if (!stores.slots.findSlot(slotId)) return;
            attachToSlot(stores, slotId,
                         uploadedAttachment(stripExtension(file.name), file.path, file.dataUrl,
                                            decoded.image.width(), decoded.image.height()));
            if (!decoded.note.isEmpty()) host.showMessage(file.name + ": " + decoded.note.toStdString() + ".");
        });
    });
}

void importBackgroundFlow(Stores& stores, HostServices& host) {
    // The answer comes later; the stores and the host outlive the editor's views.
    pickImageFile(host, {imagesFileFilter()}, [&stores, &host](Result<std::optional<PickedFile>> picked) {
        if (!picked) {
            diag::error("Failed to load background image:", picked.error());
            host.showMessage(diag::failureMessage("Failed to load background image", picked.error()));
            return;
        }
        if (!picked.value()) return;  // cancelled
        // Only a picture that decodes replaces the one there: a broken one
        // would be saved and break the video export.
        PickedFile file = std::move(*picked.value());
        SharedText image = file.dataUrl;
        decodeImageAsync(std::move(image), nullptr, [&stores, &host, file = std::move(file)](const ImageLoadResult& decoded) {
            if (!decoded.ok()) {
                const std::string reason = file.name + ": " + decoded.error.toStdString();
                diag::error("Failed to load background image:", reason);
                host.showMessage("Failed to load background image: " + reason + ".");
                return;
            }
            setBackgroundFromFile(stores, file.path, file.dataUrl);
            if (!decoded.note.isEmpty()) host.showMessage(file.name + ": " + decoded.note.toStdString() + ".");
        });
    });
}


void importPreviewAudioFlow(Stores& stores, HostServices& host) {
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

void importEventSoundFlow(Stores& stores, HostServices& host, EventId event) {
    Stores* storesPtr = &stores;
    HostServices* hostPtr = &host;
    pickAudioFile(host, {audioFileFilter()}, [storesPtr, hostPtr, event](Result<std::optional<PickedFile>> picked) {
        if (!picked) {
            diag::error("Failed to load audio file:", picked.error());
            hostPtr->showMessage(diag::failureMessage("Failed to load audio file", picked.error()));
            return;
        }
        if (!picked.value()) return;  // cancelled
        PickedFile file = std::move(*picked.value());
        // Only a sound that decodes is kept: it is played through the preview output.
        std::string failure;
        if (auto payload = decodeDataUrl(*file.dataUrl); !payload) failure = "the audio data is not a valid data URL";
        else if (auto decoded = decodeAudio(payload->bytes); !decoded) failure = decoded.error();
        if (!failure.empty()) return reportFailure(*hostPtr, file.name + ": " + failure);
        const EventDefinition* defined = findEventDefinition(storesPtr->animation.state().events, event);
        if (!defined) return;  // deleted meanwhile
        EventDefinition edited = *defined;
        edited.audioData = file.dataUrl;
        edited.audioName = file.name;
        updateEventDefinition(*storesPtr, edited);
    });
}

FileRequests importRequests(Stores& stores, HostServices& host) {
    FileRequests requests;
    requests.attachImage = [&stores, &host](SlotId slot) { attachImageFlow(stores, host, slot); };
    requests.importBackground = [&stores, &host] { importBackgroundFlow(stores, host); };
    requests.importPreviewAudio = [&stores, &host] { importPreviewAudioFlow(stores, host); };
    requests.importEventSound = [&stores, &host](int event) { importEventSoundFlow(stores, host, event); };
    return requests;
}

}  // namespace rigwell
