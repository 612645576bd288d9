#include "app/ImportFlows.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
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
    pickImageFiles(host, {imagesFileFilter()}, [&stores, &host, slotId](Result<std::vector<PickedFile>> picked) {
        if (!picked) {
            diag::error("Failed to upload image:", picked.error());
            host.showMessage(diag::failureMessage("Failed to upload image", picked.error()));
            return;
        }
        if (picked.value().empty()) return;  // cancelled
        // Every picture is decoded before any is attached, so that the ones
        // that decode come in together, in the order picked.
        struct Batch {
            std::vector<PickedFile> files;
            std::vector<std::optional<ImageLoadResult>> decoded;
            std::size_t left = 0;
        };
        auto batch = std::make_shared<Batch>();
        batch->files = std::move(picked.value());
        batch->decoded.resize(batch->files.size());
        batch->left = batch->files.size();
        const auto finish = [&stores, &host, slotId, batch] {
            std::vector<Attachment> attachments;
            std::vector<std::string> failures, notes;
            for (std::size_t i = 0; i < batch->files.size(); ++i) {
                const PickedFile& file = batch->files[i];
                const ImageLoadResult& decoded = *batch->decoded[i];
                if (!decoded.ok()) {
                    failures.push_back(file.name + ": " + decoded.error.toStdString());
                    continue;
                }
                attachments.push_back(uploadedAttachment(stripExtension(file.name), file.path, file.dataUrl,
                                                         decoded.image.width(), decoded.image.height()));
                if (!decoded.note.isEmpty()) notes.push_back(file.name + ": " + decoded.note.toStdString() + ".");
            }
            for (const std::string& reason : failures) diag::error("Failed to decode image:", reason);
            // Deleted while the dialog or the decode ran: nothing to attach to.
            if (stores.slots.findSlot(slotId)) attachAllToSlot(stores, slotId, attachments);
            std::string message;
            for (const std::string& reason : failures) message += "Failed to decode image: " + reason + ".\n";
            for (const std::string& note : notes) message += note + "\n";
            if (!message.empty()) host.showMessage(message.substr(0, message.size() - 1));
        };
        for (std::size_t i = 0; i < batch->files.size(); ++i) {
            const SharedText data = batch->files[i].dataUrl;
            loadImage(data, &host, [batch, i, finish](const ImageLoadResult& decoded) {
                batch->decoded[i] = decoded;
                if (--batch->left == 0) finish();
            });
        }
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

FileRequests importRequests(Stores& stores, HostServices& host) {
    FileRequests requests;
    requests.attachImage = [&stores, &host](SlotId slot) { attachImageFlow(stores, host, slot); };
    requests.importBackground = [&stores, &host] { importBackgroundFlow(stores, host); };
    requests.importPreviewAudio = [&stores, &host] { importPreviewAudioFlow(stores, host); };
    return requests;
}

}  // namespace rigwell
