/*
 * Builds the application's folder paths from system locations, where an empty string means that no
 * usable folder is known.
 */
#include "Runtime/File/ApplicationDataPaths.h"

#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/PathNameUtility.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
// An empty name is returned before any attempt to create it.
core::string ExistingFolder(const core::string& folder)
{
    if (folder.empty())
        return folder;
    if (IsDirectoryCreated(folder) || CreateDirectoryRecursive(folder))
        return folder;
    return core::string(kMemString);
}
}

core::string GetDataPath()
{
    const core::string contents = GetApplicationContentsPath();
    // Joining only a known folder keeps a missing one from turning into the relative path "Data".
    return contents.empty() ? contents : JoinPath(contents, "Data");
}

core::string GetStreamingAssetsPath()
{
    const core::string data = GetDataPath();
    return data.empty() ? data : JoinPath(data, "Raw");
}

core::string GetPersistentDataPath()
{
    return ExistingFolder(systeminfo::GetDocumentsDirectory());
}

core::string GetTemporaryCachePath()
{
    return ExistingFolder(systeminfo::GetCachesDirectory());
}
