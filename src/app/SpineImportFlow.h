#pragma once

#include <functional>
#include <string>

namespace rigwell {

struct Stores;
class HostServices;

// File › Import › Spine Skeleton…: asks for a Spine 4.1 skeleton (JSON or .skel),
// reads it with its atlas (or images folder) and makes it the open
// document, with no current path, so Save asks where to keep it. What the
// project cannot hold is shown, by kind and name, once it is open. A
// refused skeleton is shown with its reason and the open document stays as
// it was. `status` hears one line about the outcome.
void importSpineSkeletonFlow(Stores& stores, HostServices& host, std::function<void(const std::string&)> status);

}  // namespace rigwell
