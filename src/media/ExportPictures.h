#pragma once

#include <vector>

#include <QImage>

#include "base/Result.h"
#include "base/SharedText.h"
#include "model/Slot.h"
#include "render/DecodedImages.h"

namespace rigwell {

// The pictures an export draws, decoded.
struct ExportPictures {
    QImage background;  // null when there is none
    DecodedImages images;
};

// Decodes the background picture (when given) and every attachment picture,
// active or not, side by side, within one export's share of memory: the
// headers are read first, and a project whose pictures would not fit
// together is refused with their names and sizes before any is decoded.
// Otherwise the first failing picture names the failure (the background,
// then the attachments in list order).
Result<ExportPictures> decodeExportPictures(const std::vector<Attachment>& attachments, const SharedText& background);

}  // namespace rigwell
