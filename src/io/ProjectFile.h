#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Result.h"
#include "io/JsonWriter.h"
#include "io/ProjectDocument.h"

namespace rigwell {

struct Stores;

// Project texts larger than this are refused rather than read.
inline constexpr std::uint64_t kMaxProjectFileBytes = std::uint64_t{2} << 30;

// --- writing ---

// The document as the stores hold it now; changes nothing, and does not
// depend on the editor's mode. Each animation's earliest key (over every
// track) is moved to frame 0 in the document only. The document is what
// entering animate mode would give: the bones as they are, a setup pose taken
// from them, and the keys of every bone that moved away from its recorded
// setup entry shifted by that difference, so no setup edit is lost on
// reopening. Its version is the oldest that holds the animations: "1.1" for
// one plain animation named "animation", "1.2" while every animation's keys
// fit whole records, else "1.3" (tracks).
ProjectDocument buildProjectDocument(const Stores& stores);

// The file's text: two-space indented JSON, members in their fixed order.
// Animations whose keys do not fit whole records are written as tracks under
// "version": "1.3", whatever the document's version says.
std::string serializeProject(const ProjectDocument& document);
// The same text, handed to `sink` piece by piece as it is printed, so that a
// save writes it while printing and never holds all of it.
void writeProject(const ProjectDocument& document, const JsonTextSink& sink);

// serializeProject(buildProjectDocument(stores)).
std::string projectText(const Stores& stores);

// "<base name of the current project without extension>.json", or
// "rigwell-project.json" without a current project.
std::string defaultProjectFileName(const std::optional<std::string>& currentProjectPath);

// --- reading ---

// Parses and checks a project text. Fails, naming the first offending
// member, when the top level is not an object or a member present has the
// wrong type (e.g. "bones[3].x: expected a number, found text"). Unknown
// members are ignored, but a track kind word a 1.3 file names under an
// animation's "bones" or "slots" must be one of the kind table's; nesting
// depth and size are bounded.
Result<ProjectDocument> readProjectText(std::string_view text);
Result<ProjectDocument> readProjectText(const char* text);
// The same, taking the text over: a large file is then read where it lies,
// without a copy, when the string has 64 bytes of spare capacity.
Result<ProjectDocument> readProjectText(std::string&& text);

// --- files ---

// Reads and checks the project file at `path`. A read failure says
// "Could not read <path>: <reason>"; a refused text "<path>: <reason>".
Result<ProjectDocument> readProjectFile(const std::string& path);
// Writes the document's text to `path`, printing it straight into the file;
// on failure the file that was there stays as it was.
Result<void> writeProjectFile(const std::string& path, const ProjectDocument& document);

// Replaces the contents of the skeleton, slot, animation and editor stores
// with the document (defaults for missing members), records or applies the
// setup pose, and clears the history. `path` becomes the current project path,
// and what the stores now hold is the clean point of unsaved changes.
void loadProjectDocument(Stores& stores, ProjectDocument document, std::optional<std::string> path);

}  // namespace rigwell
