#pragma once
// The player data archive "data.nuvro3d": when present at start-up it is mounted into
// the global file system so that the files it packs are found under the data folder,
// ahead of loose files with the same paths.

class ArchiveFileSystem;

inline constexpr const char* kPlayerDataArchiveName = "data.nuvro3d";

// False, silently, when there is no archive at archivePath; false after printing
// "Failed to install Player data archive" when it cannot be mounted (the chain of
// archive and local disk then stays the default handler).
bool MountPlayerDataArchive(const char* dataFolder, const char* archivePath);
// The archive handler once a mount was attempted, else null.
ArchiveFileSystem* GetPlayerDataArchive();
// Puts the local handler back as the default and destroys the archive handler and its
// chain. Called before the global file system is destroyed, and between tests.
void ReleasePlayerDataArchive();
