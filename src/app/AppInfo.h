/*
 * Gathers the application's names, identifier, version and its initial and minimum sizes as
 * compile-time constants; the version is taken from base/Version.h, so that is the place to change
 * it.
 */
#pragma once

#include "base/Version.h"

// The application's fixed configuration.
namespace rigwell::appinfo {

inline constexpr const char* kName = "Rigwell";
inline constexpr const char* kVersion = kRigwellVersion;
inline constexpr const char* kOrganization = "rigwell";
inline constexpr const char* kIdentifier = "org.rigwell.Rigwell";
inline constexpr const char* kDescription = "Desktop shell for Rigwell";

inline constexpr int kInitialWidth = 1600;
inline constexpr int kInitialHeight = 1000;
inline constexpr int kMinimumWidth = 1200;
inline constexpr int kMinimumHeight = 760;

}  // namespace rigwell::appinfo
