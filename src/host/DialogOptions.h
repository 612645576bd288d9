#pragma once

#include <string>
#include <vector>

namespace rigwell {

// One file-type choice of a dialog.
struct FileFilter {
    std::string name;                     // label in the dialog's type list
    std::vector<std::string> extensions;  // without the dot, lower case

    bool operator==(const FileFilter&) const = default;
};

struct OpenDialogOptions {
    bool multiple = false;   // several files may be picked at once
    bool directory = false;  // files only
    std::vector<FileFilter> filters;
    // The folder the dialog starts in; empty leaves it to the desktop.
    std::string folder = {};
};

struct SaveDialogOptions {
    // A bare file name, or a full path whose folder the dialog starts in.
    std::string defaultPath;
    std::vector<FileFilter> filters;
    // The folder the dialog starts in for a bare file name; empty leaves it to the desktop.
    std::string folder = {};
};

}  // namespace rigwell
