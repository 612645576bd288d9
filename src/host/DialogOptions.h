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
    bool multiple = false;   // the editor always asks for exactly one file
    bool directory = false;  // files only
    std::vector<FileFilter> filters;
};

struct SaveDialogOptions {
    // A bare file name, or a full path whose folder the dialog starts in.
    std::string defaultPath;
    std::vector<FileFilter> filters;
};

}  // namespace rigwell
