#pragma once

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

#include "host/DialogOptions.h"
#include "host/HostServices.h"
#include "base/Result.h"
#include "io/DataUrl.h"
#include "base/SharedText.h"

namespace rigwell {

class HostServices;

// The answer of a successful pick.
struct PickedFile {
    std::string name;     // base name of path
    std::string path;     // as the dialog returned it
    std::string text;     // text picks only
    SharedText dataUrl;   // image and audio picks only
};

// The dialog filters the callers pass, each as a one-element list.
FileFilter projectFileFilter();  // "Rigwell Project": json
FileFilter imagesFileFilter();   // "Images": png, jpg, jpeg, webp, gif, svg
FileFilter audioFileFilter();    // "Audio": mp3, wav, ogg, m4a, aac, webm
FileFilter zipFileFilter();      // "ZIP Archive": zip
FileFilter webmFileFilter();     // "WebM Video": webm
FileFilter gifFileFilter();      // "GIF Animation": gif

// Each answers none when the user cancelled, and fails with the error of the
// host request underneath. None of them reports anything itself.
void pickTextFile(HostServices& host, std::vector<FileFilter> filters, Completion<std::optional<PickedFile>> done);
void pickImageFile(HostServices& host, std::vector<FileFilter> filters, Completion<std::optional<PickedFile>> done);
// Several images at once, in the order the dialog gives them; an empty list
// when the user cancelled. Fails with the first file that cannot be read.
void pickImageFiles(HostServices& host, std::vector<FileFilter> filters, Completion<std::vector<PickedFile>> done);
void pickAudioFile(HostServices& host, std::vector<FileFilter> filters, Completion<std::optional<PickedFile>> done);

// With a current path and no save-as, writes straight to that path;
// otherwise asks the save dialog first, pre-filled with the current path or
// else the default name. Answers the path written, or none.
void saveText(HostServices& host, std::string defaultName, std::string text, std::vector<FileFilter> filters,
              std::optional<std::string> currentPath, bool saveAs, Completion<std::optional<std::string>> done);
// As saveText, with the text printed on the file thread by `produce` while it
// is written. `produce` must only read what it holds: the content is fixed
// when this is called, and edits made meanwhile are not in the file.
void saveTextFrom(HostServices& host, std::string defaultName, HostServices::TextProducer produce,
                  std::vector<FileFilter> filters, std::optional<std::string> currentPath, bool saveAs,
                  Completion<std::optional<std::string>> done);

// Always asks the save dialog, pre-filled with the default name.
void saveBytes(HostServices& host, std::string defaultName, QByteArray bytes, std::vector<FileFilter> filters,
               Completion<std::optional<std::string>> done);

void openWithShell(HostServices& host, std::string path, Completion<void> done = {});

}  // namespace rigwell
