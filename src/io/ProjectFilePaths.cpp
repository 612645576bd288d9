/*
 * Joins the project text reader and writer to the path-based text file calls.
 */
#include <utility>

#include "host/PathFiles.h"
#include "io/ProjectFile.h"

namespace rigwell {

Result<ProjectDocument> readProjectFile(const std::string& path) {
    Result<std::string> text = readTextFileAt(path);
    if (!text) return Result<ProjectDocument>::failure(text.error());
    Result<ProjectDocument> document = readProjectText(std::move(text).value());
    // A refusal from readProjectText names only the member or the parse error, so the path is put
    // in front here.
    if (!document) return Result<ProjectDocument>::failure(path + ": " + document.error());
    return document;
}

Result<void> writeProjectFile(const std::string& path, const ProjectDocument& document) {
    return writeTextFileAt(path, [&document](const TextPieces& write) { writeProject(document, write); });
}

}  // namespace rigwell
