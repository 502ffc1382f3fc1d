#pragma once
// Where stored data may name a resource file for its streamed bytes: a relative path in
// the data folder, or a file of a mounted bundle ("archive:/..."). The path is outside
// input; anything else (absolute paths, drive names, ".." steps) is refused.

#include "Runtime/Utilities/CoreString.h"

// True for an empty path (nothing streamed) and for the two allowed forms.
bool IsStreamDataPathAllowed(const core::string& path);
// The path to open: bundle paths as stored, others through the file system (relative
// ones against its current folder, the data folder in the player).
core::string ResolveStreamDataPath(const core::string& path);
