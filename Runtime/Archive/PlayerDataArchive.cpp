/*
 * Puts an archive handler in front of the local disk as the file system's default handler and
 * mounts the given archive into it. One process-wide record holds the file system, the archive
 * handler and their chain, and its mutex guards setting, reading and clearing those pointers. The
 * first mount that finds its file builds the handlers; later mounts reuse them until the release
 * destroys them.
 */
#include "Runtime/Archive/PlayerDataArchive.h"

#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/LocalFileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// The handlers the mount adds; the file system's default handler points at the chain.
struct PlayerDataArchiveState
{
    Mutex lock;
    FileSystem* fileSystem = nullptr;
    ArchiveFileSystem* archive = nullptr;
    HandlerChain* chain = nullptr;
};

PlayerDataArchiveState& State()
{
    static PlayerDataArchiveState state;
    return state;
}
}  // namespace

bool MountPlayerDataArchive(const char* dataFolder, const char* archivePath)
{
    FileEntry entry(archivePath);
    // Checked before the shared state is touched, so a missing file changes neither the default
    // handler nor what GetPlayerDataArchive returns.
    if (entry.handler == nullptr || !entry.Exists())
        return false;
    PrintConsole("Loading player data from %s\n", archivePath);

    FileSystem& fileSystem = GetFileSystem();
    ArchiveFileSystem* archive;
    {
        PlayerDataArchiveState& state = State();
        Mutex::AutoLock lock(state.lock);
        // Handlers are made once: another mount before a release goes into the same archive
        // handler, and its dataFolder is not used.
        if (state.archive == nullptr)
        {
            state.fileSystem = &fileSystem;
            state.archive = NuvroNew<ArchiveFileSystem>(kMemFile, kMemFile, dataFolder);
            state.chain = NuvroNew<HandlerChain>(kMemFile);
            // The chain asks its newest handler first: the archive, then the local disk.
            state.chain->Add(&fileSystem.GetLocalHandler());
            state.chain->Add(state.archive);
            fileSystem.SetDefaultHandler(state.chain);
        }
        archive = state.archive;
    }
    if (!archive->MountArchive(archivePath, nullptr))
    {
        PrintConsole("Failed to install Player data archive: %s!\n", archivePath);
        return false;
    }
    return true;
}

ArchiveFileSystem* GetPlayerDataArchive()
{
    PlayerDataArchiveState& state = State();
    Mutex::AutoLock lock(state.lock);
    return state.archive;
}

void ReleasePlayerDataArchive()
{
    PlayerDataArchiveState& state = State();
    Mutex::AutoLock lock(state.lock);
    if (state.archive == nullptr)
        return;
    // A default handler that someone set after the mount stays in place: only the chain itself is
    // taken out.
    if (state.fileSystem != nullptr && state.fileSystem == GetFileSystemPointer() && state.fileSystem->GetDefaultHandler() == state.chain)
        state.fileSystem->SetDefaultHandler(nullptr);
    // The archive's readers hold entries resolved through the chain: they go first.
    NuvroDelete(state.archive, kMemFile);
    NuvroDelete(state.chain, kMemFile);
    state.chain = nullptr;
    state.archive = nullptr;
    state.fileSystem = nullptr;
}
