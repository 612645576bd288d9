/*
 * Renders the animation as a video, a GIF or a folder of PNG frames on a worker thread while the
 * editor stays usable. Each start function gathers its inputs on the calling thread and creates an
 * ExportRun from two functions: the work, run on the worker, and the delivery, run on the UI
 * thread with the rendered bytes. Progress and the result come back as queued calls, and the run
 * deletes itself after the result. Video and GIF ask for a file after rendering; frames ask for a
 * folder before it. Cancelling goes through an atomic flag that both threads share.
 */
#include "app/VideoExportFlow.h"

#include <exception>
#include <new>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include "host/DiagnosticLog.h"
#include "host/HostServices.h"
#include "app/FileDialogs.h"
#include "io/FrameFolder.h"
#include "io/PathRules.h"
#include "io/ProjectFile.h"
#include "media/FrameSequenceExport.h"
#include "media/GifExport.h"
#include "media/ScaledExport.h"
#include "media/VideoExport.h"
#include "model/Stores.h"
#include "render/VideoFrame.h"

namespace rigwell {

namespace {

// How one kind of export names itself in the dialog, the log and messages.
struct ExportKind {
    QString title;     // "Export Video"
    QString progress;  // "Exporting video"
    std::string name;  // "Video export"
};

// Runs and save callbacks keep references to these, so they must stay objects with static
// lifetime.
const ExportKind kVideo{QStringLiteral("Export Video"), QStringLiteral("Exporting video"), "Video export"};
const ExportKind kGif{QStringLiteral("Export GIF"), QStringLiteral("Exporting GIF"), "GIF export"};
const ExportKind kFrames{QStringLiteral("Export Frames"), QStringLiteral("Exporting frames"), "Frame export"};

// Runs on the worker thread: renders, and writes what needs no dialog.
using Work = std::function<Result<QByteArray>(const VideoExportControl&)>;
// Runs on the UI thread with the rendered bytes and answers where they went.
using Deliver = std::function<void(QByteArray, Completion<std::optional<std::string>>)>;
using Written = Result<std::optional<std::string>>;

void reportFailure(HostServices& host, const ExportKind& kind, const std::string& error, const ExportDone& done) {
    diag::error(kind.name + " failed:", error);
    host.showMessage(diag::failureMessage(kind.name + " failed", error));
    if (done) done(std::nullopt);
}

// Tells three results apart: an error, a path that was written, and an empty path for a cancel,
// which is logged without a message.
void reportOutcome(HostServices& host, const ExportKind& kind, Result<std::optional<std::string>> written,
                   const ExportDone& done) {
    if (!written) return reportFailure(host, kind, written.error(), done);
    if (written.value()) diag::info(kind.name + " completed: wrote " + *written.value());
    else diag::info(kind.name + " cancelled: nothing was written");
    if (done) done(std::move(written).value());
}

// One running export: the worker thread, its progress dialog and the answer.
// Lives as a child of the window; deleting it (the window closing) cancels and
// joins the worker.
class ExportRun : public QObject {
public:
    // Must run on the UI thread, as it builds a dialog. The worker starts last, when the dialog
    // and the flag it reports to are in place.
    ExportRun(const ExportKind& kind, int frameCount, Work work, Deliver deliver, HostServices& host, QWidget* parent,
              ExportDone done)
        : QObject(parent), kind_(kind), host_(host), deliver_(std::move(deliver)), done_(std::move(done)) {
        frameCount = std::max(frameCount, 0);
        // At least 1 as maximum: a progress dialog with 0 for both ends shows a busy bar instead
        // of a count.
        dialog_ = new QProgressDialog(progressText(0, frameCount), QObject::tr("Cancel"), 0, std::max(frameCount, 1),
                                      parent);
        dialog_->setWindowTitle(kind_.title);
        dialog_->setWindowModality(Qt::NonModal);  // the editor stays usable
        // Both are off because reaching the last frame is not the end: the worker may still be
        // finishing the file, and finish() hides the dialog.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->setValue(0);
        // Cancel raises a flag for the work to notice; the answer still comes through finish().
        QObject::connect(dialog_, &QProgressDialog::canceled, this, [this] { cancel_ = true; });
        dialog_->show();

        VideoExportControl control;
        control.cancel = &cancel_;
        control.progress = [this](int framesDone, int total) {
            // Only the latest count matters; the dialog reads it on the UI thread.
            QMetaObject::invokeMethod(this, [this, framesDone, total] { showProgress(framesDone, total); },
                                      Qt::QueuedConnection);
        };
        worker_ = std::thread([this, work = std::move(work), control = std::move(control)] {
            // Anything thrown is this export's failure: it must not leave the thread.
            Result<QByteArray> rendered = Result<QByteArray>::failure("not enough memory to export");
            try {
                // A bad_alloc leaves the failure prepared above in place, so reporting it needs no
                // new text while memory is short. It is caught first because std::exception would
                // also match it.
                rendered = work(control);
            } catch (const std::bad_alloc&) {
            } catch (const std::exception& failure) {
                rendered = Result<QByteArray>::failure(failure.what());
            }
            // QByteArray shares its bytes, so handing the answer over copies nothing.
            QMetaObject::invokeMethod(this, [this, rendered] { finish(rendered); }, Qt::QueuedConnection);
        });
    }

    ~ExportRun() override {
        // The flag is raised before the join, or closing the window would wait for the whole
        // render. Joining comes before the members go, since the worker uses the flag and this
        // object.
        cancel_ = true;
        if (worker_.joinable()) worker_.join();
        // The window may have deleted the dialog already; the QPointer is null then and the delete
        // does nothing.
        delete dialog_;
    }

private:
    QString progressText(int framesDone, int frameCount) const {
        return QObject::tr("%1: frame %2 of %3").arg(kind_.progress).arg(framesDone).arg(frameCount);
    }

    void showProgress(int framesDone, int total) {
        // A count queued before the cancel can arrive after it and could bring the dialog back.
        if (!dialog_ || cancel_) return;
        dialog_->setValue(framesDone);
        dialog_->setLabelText(progressText(framesDone, total));
    }

    void finish(Result<QByteArray> rendered) {
        // The worker posted this call as its last step, so the join waits briefly at most, and the
        // thread is no longer joinable when the destructor runs.
        if (worker_.joinable()) worker_.join();
        if (dialog_) {
            dialog_->hide();
            dialog_->deleteLater();
        }
        // What the answer needs is moved to locals, because the run is deleted once control
        // returns to the event loop, while a save dialog may still be open. The callback below
        // therefore captures these and not this object.
        HostServices& host = host_;
        const ExportKind& kind = kind_;
        ExportDone done = std::move(done_);
        Deliver deliver = std::move(deliver_);
        const bool wasCancelled = cancel_.load();
        deleteLater();
        // Cancel wins over the result: a cancel after the last frame still skips the delivery.
        if (wasCancelled) return reportOutcome(host, kind, Written::success(std::nullopt), done);
        if (!rendered) return reportFailure(host, kind, rendered.error(), done);
        deliver(std::move(rendered).value(), [&host, &kind, done](Result<std::optional<std::string>> written) {
            reportOutcome(host, kind, std::move(written), done);
        });
    }

    const ExportKind& kind_;
    HostServices& host_;
    Deliver deliver_;
    ExportDone done_;
    QPointer<QProgressDialog> dialog_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
};

// The rendered file goes where the save dialog says.
Deliver saveAs(HostServices& host, std::string fileName, FileFilter filter) {
    return [&host, fileName = std::move(fileName), filter = std::move(filter)](
               QByteArray bytes, Completion<std::optional<std::string>> written) {
        saveBytes(host, fileName, std::move(bytes), {filter}, std::move(written));
    };
}


}  // namespace

std::string videoExportFileName(const std::optional<std::string>& currentProjectPath) {
    return stripExtension(defaultProjectFileName(currentProjectPath)) + "-animation.webm";
}

std::string gifExportFileName(const std::optional<std::string>& currentProjectPath) {
    return stripExtension(defaultProjectFileName(currentProjectPath)) + "-animation.gif";
}

std::string framesExportFolderName(const std::optional<std::string>& currentProjectPath) {
    return stripExtension(defaultProjectFileName(currentProjectPath)) + "-frames";
}

namespace {

// The video's inputs as the choices ask for them.
VideoExportInputs chosenInputs(const Stores& stores, const ExportChoices& choices) {
    VideoExportInputs inputs = videoExportInputs(stores);
    inputs.transparent = choices.transparent;
    inputs.outputFps = choices.fps;
    return inputs;
}

}  // namespace

void startVideoExport(const Stores& stores, HostServices& host, QWidget* parent, ExportDone done, bool transparent) {
    ExportChoices choices;
    choices.transparent = transparent;
    startVideoExport(stores, host, parent, std::move(done), choices);
}

void startVideoExport(const Stores& stores, HostServices& host, QWidget* parent, ExportDone done,
                      const ExportChoices& choices) {
    diag::info(choices.transparent ? "Starting transparent video export..." : "Starting video export...");
    VideoExportInputs inputs = chosenInputs(stores, choices);
    inputs.width = choices.width;
    // Counted before the call below moves the inputs into the work function.
    const int frames = exportFrameCount(inputs);
    // The run is owned by the parent and deletes itself when done, so the pointer is not kept. The
    // file name is settled here, at the start, and a project saved under another name during the
    // render does not change it.
    new ExportRun(
        kVideo, frames,
        [inputs = std::move(inputs)](const VideoExportControl& control) { return renderVideo(inputs, control); },
        saveAs(host, videoExportFileName(stores.editor.state().currentProjectPath), webmFileFilter()), host, parent,
        std::move(done));
}

void startGifExport(const Stores& stores, HostServices& host, QWidget* parent, ExportDone done) {
    startGifExport(stores, host, parent, std::move(done), ExportChoices{});
}

void startGifExport(const Stores& stores, HostServices& host, QWidget* parent, ExportDone done,
                    const ExportChoices& choices) {
    diag::info("Starting GIF export...");
    VideoExportInputs inputs = chosenInputs(stores, choices);
    // A width of 0 or less means the default one.
    const int width = choices.gifWidth > 0 ? choices.gifWidth : kDefaultGifWidth;
    const int frames = exportFrameCount(inputs);
    new ExportRun(
        kGif, frames,
        [inputs = std::move(inputs), width](const VideoExportControl& control) {
            return renderGif(inputs, width, control);
        },
        saveAs(host, gifExportFileName(stores.editor.state().currentProjectPath), gifFileFilter()), host, parent,
        std::move(done));
}

void startFramesExport(const Stores& stores, HostServices& host, QWidget* parent, ExportDone done) {
    startFramesExport(stores, host, parent, std::move(done), ExportChoices{});
}

void startFramesExport(const Stores& stores, HostServices& host, QWidget* parent, ExportDone done,
                       const ExportChoices& choices) {
    // The folder is chosen first: the frames are written as they are drawn.
    SaveDialogOptions options;
    options.defaultPath = framesExportFolderName(stores.editor.state().currentProjectPath);
    // Taken before the folder is asked for, and the stores are not read again in the callback.
    VideoExportInputs inputs = chosenInputs(stores, choices);
    const int width = choices.width > 0 ? choices.width : kVideoWidth;
    // The window may close while the folder dialog is open; the run needs it as parent, so the
    // pointer is checked again before the start.
    QPointer<QWidget> owner(parent);
    host.saveFileDialog(options, [&host, owner, inputs = std::move(inputs), width,
                                  done = std::move(done)](Result<std::optional<std::string>> chosen) mutable {
        if (!chosen) return reportFailure(host, kFrames, chosen.error(), done);
        if (!chosen.value()) return reportOutcome(host, kFrames, Written::success(std::nullopt), done);
        if (!owner) return;
        diag::info("Starting frame export...");
        const std::string folder = *chosen.value();
        const int frames = exportFrameCount(inputs);
        new ExportRun(
            kFrames, frames,
            [inputs = std::move(inputs), folder, width](const VideoExportControl& control) -> Result<QByteArray> {
                auto opened = FrameFolder::open(folder);
                if (!opened) return Result<QByteArray>::failure(opened.error());
                FrameFolder& frameFolder = *opened.value();
                auto rendered = renderPngFrames(
                    inputs, width,
                    [&frameFolder](int frameIndex, const QByteArray& png) {
                        return frameFolder.write(frameIndex, png);
                    },
                    control);
                if (!rendered) return Result<QByteArray>::failure(rendered.error());
                // Reached just when rendering succeeded; a failed render returns above without a
                // commit.
                if (auto committed = frameFolder.commit(); !committed)
                    return Result<QByteArray>::failure(committed.error());
                // The bytes are empty because the frames went to the folder already; the delivery
                // below ignores them and answers with the folder.
                return Result<QByteArray>::success(QByteArray());
            },
            [folder](QByteArray, Completion<std::optional<std::string>> written) {
                written(Written::success(folder));
            },
            host, owner, std::move(done));
    });
}

}  // namespace rigwell
