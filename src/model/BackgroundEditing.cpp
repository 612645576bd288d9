/*
 * Puts each change of the editor's background image inside a named EditScope of the history;
 * removal goes through the same setter, with null.
 */
#include "model/BackgroundEditing.h"

#include <utility>

#include "model/Stores.h"

namespace rigwell {

void setBackgroundPicture(Stores& stores, SharedText dataUrl) {
    const EditScope edit(stores.history, "Import Background");
    stores.editor.setBackgroundImage(std::move(dataUrl));
}

void removeBackgroundPicture(Stores& stores) {
    const EditScope edit(stores.history, "Remove Background");
    stores.editor.setBackgroundImage(nullptr);
}

}  // namespace rigwell
