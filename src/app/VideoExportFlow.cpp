#include "app/VideoExportFlow.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include "host/DiagnosticLog.h"
#include "host/HostServices.h"
#include "io/FileAccess.h"
#include "io/PathRules.h"
#include "io/ProjectFile.h"
#include "media/VideoExport.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

constexpr const char* kFailurePrefix = "Video export failed:";
constexpr const char* kFailureMessage = "Video export failed. Check console for details.";

using Done = std::function<void(std::optional<std::string>)>;

QString progressText(int framesDone, int frameCount) {
    return QObject::tr("Exporting video: frame %1 of %2").arg(framesDone).arg(frameCount);
}

// One running export: the worker thread, its progress dialog and the answer.
// Lives as a child of the window; deleting it (the window closing) cancels and
// joins the worker.
class VideoExportRun : public QObject {
public:
    VideoExportRun(VideoExportInputs inputs, HostServices& host, std::string fileName, QWidget* parent, Done done)
        : QObject(parent), host_(host), fileName_(std::move(fileName)), done_(std::move(done)) {
        const int frameCount = std::max(inputs.duration, 0);
        dialog_ = new QProgressDialog(progressText(0, frameCount), QObject::tr("Cancel"), 0, std::max(frameCount, 1),
                                      parent);
        dialog_->setWindowTitle(QObject::tr("Export Video"));
        dialog_->setWindowModality(Qt::NonModal);  // the editor stays usable
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->setValue(0);
        QObject::connect(dialog_, &QProgressDialog::canceled, this, [this] { cancel_ = true; });
        dialog_->show();

        VideoExportControl control;
        control.cancel = &cancel_;
        control.progress = [this](int framesDone, int total) {
            // Only the latest count matters; the dialog reads it on the UI thread.
            QMetaObject::invokeMethod(this, [this, framesDone, total] { showProgress(framesDone, total); },
                                      Qt::QueuedConnection);
        };
        worker_ = std::thread([this, inputs = std::move(inputs), control = std::move(control)]() mutable {
            Result<QByteArray> video = renderVideo(std::move(inputs), control);
            // QByteArray shares its bytes, so handing the answer over copies nothing.
            QMetaObject::invokeMethod(this, [this, video] { finish(video); }, Qt::QueuedConnection);
        });
    }

    ~VideoExportRun() override {
        cancel_ = true;
        if (worker_.joinable()) worker_.join();
        delete dialog_;
    }

private:
    void showProgress(int framesDone, int total) {
        if (!dialog_ || cancel_) return;
        dialog_->setValue(framesDone);
        dialog_->setLabelText(progressText(framesDone, total));
    }

    void finish(Result<QByteArray> video) {
        if (worker_.joinable()) worker_.join();
        if (dialog_) {
            dialog_->hide();
            dialog_->deleteLater();
        }
        HostServices& host = host_;
        Done done = std::move(done_);
        const bool wasCancelled = cancel_.load();
        deleteLater();
        if (wasCancelled) {
            if (done) done(std::nullopt);
            return;
        }
        if (!video) return fail(host, video.error(), done);
        saveBytes(host, fileName_, std::move(video).value(), {webmFileFilter()},
                  [&host, done](Result<std::optional<std::string>> saved) {
                      if (!saved) return fail(host, saved.error(), done);
                      diag::info("Video export completed!");
                      if (done) done(std::move(saved).value());
                  });
    }

    static void fail(HostServices& host, const std::string& error, const Done& done) {
        diag::error(kFailurePrefix, error);
        host.showMessage(kFailureMessage);
        if (done) done(std::nullopt);
    }

    HostServices& host_;
    std::string fileName_;
    Done done_;
    QPointer<QProgressDialog> dialog_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
};

}  // namespace

std::string videoExportFileName(const std::optional<std::string>& currentProjectPath) {
    return stripExtension(defaultProjectFileName(currentProjectPath)) + "-animation.webm";
}

void startVideoExport(const Stores& stores, HostServices& host, QWidget* parent, Done done) {
    diag::info("Starting video export...");
    new VideoExportRun(videoExportInputs(stores), host, videoExportFileName(stores.editor.state().currentProjectPath),
                       parent, std::move(done));
}

}  // namespace rigwell
