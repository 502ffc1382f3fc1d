#pragma once
// The application's data folders as scripts read them through the Application class.

#include "Runtime/Utilities/CoreString.h"

// The application contents folder joined with "Data".
core::string GetDataPath();
// The data path joined with "Raw".
core::string GetStreamingAssetsPath();
// The user's Documents folder, created with its parents when missing; empty when that fails.
core::string GetPersistentDataPath();
// The same rule for the user's Caches folder.
core::string GetTemporaryCachePath();
