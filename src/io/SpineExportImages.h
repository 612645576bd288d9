#pragma once

#include <string>
#include <vector>

#include "model/Slot.h"

namespace rigwell {

// The name each attachment's image goes by in the package (its atlas region
// and page, and its archive entry without ".png"), in the attachments' order;
// empty for those without image data. Starts from safeEntryName and makes
// every entry safe to extract anywhere: names that differ only in letter case
// are told apart, no entry is a folder of another ("dir.png" beside
// "dir.png/inner.png"), none is a Windows device name ("CON.png") or ends a
// folder with a dot or a space, and "<>|?*" become "_". Attachments with the
// same name and the same picture share one image; any other repeat gets the
// first free suffix ("eye_2"). Linear in the number of attachments.
std::vector<std::string> spineImageNames(const std::vector<Attachment>& attachments);

}  // namespace rigwell
