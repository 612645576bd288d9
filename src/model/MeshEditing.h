#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/MeshPose.h"
#include "model/MeshTrace.h"

namespace rigwell {

struct Stores;

// The edits of meshes, each one undo step. Each names the attachment by its
// slot and name and answers an error text (nothing on success); a failed
// edit changes nothing.

// Turns a region into a mesh: its rectangle as the hull, two triangles.
std::optional<std::string> convertToMesh(Stores& stores, SlotId slot, const std::string& name);

// Replaces the mesh's hull by the outline of the image's opaque pixels
// (traceOutline) and triangulates it; interior vertices, edges and
// weights are dropped.
std::optional<std::string> traceMesh(Stores& stores, SlotId slot, const std::string& name, const AlphaMask& alpha,
                                     int vertexCount, int padding);

// Adds a vertex at the world point (setup pose): inside the hull an interior
// vertex; outside it, a hull vertex placed between the two hull vertices
// nearest the point. Its uv follows from where it lies in the triangle or
// side it is placed on. Answers the error, or nothing; `added` gets its index.
std::optional<std::string> addMeshVertex(Stores& stores, SlotId slot, const std::string& name, Point world,
                                         int* added = nullptr);

// Removes a vertex (a hull keeps at least 3), with the edges it ends.
std::optional<std::string> removeMeshVertex(Stores& stores, SlotId slot, const std::string& name, int vertex);

// Adds an edge between two vertices: the triangles keep it as a side.
std::optional<std::string> addMeshEdge(Stores& stores, SlotId slot, const std::string& name, int from, int to);

// Binds the mesh to bones with the given weights per vertex (or unbinds it,
// back to the slot's bone, with an empty list).
std::optional<std::string> setMeshWeights(Stores& stores, SlotId slot, const std::string& name,
                                          const std::vector<std::vector<WeightEntry>>& weights);

// Binds the mesh to `bones` by autoWeights.
std::optional<std::string> autoWeighMesh(Stores& stores, SlotId slot, const std::string& name,
                                         const std::vector<BoneId>& bones);

// Records a deform key at the current frame: the vertices `dragged` move by
// `move` (world units) at the current pose, the others by softFalloff of
// their distance to the nearest dragged vertex within `radius`.
std::optional<std::string> dragMeshVertices(Stores& stores, SlotId slot, const std::string& name,
                                            const std::vector<int>& dragged, Point move, double radius);

// A copy of the attachment for another slot: a mesh (or a linked mesh with
// keys of its own) gets a mesh id none of `existing` has, and its deform
// track in `tracks` takes the keys the original's has in `before`.
Attachment meshCopy(const Attachment& attachment, const std::vector<Attachment>& existing, Tracks& tracks,
                    const Tracks& before);

// The world positions of the mesh's vertices at the current pose; empty
// when the slot shows no such mesh or the attachment is none.
std::vector<Point> currentMeshVertices(const Stores& stores, SlotId slot, const std::string& name);

}  // namespace rigwell
