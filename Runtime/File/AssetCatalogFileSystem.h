#pragma once
// Read-only access to the named data assets of the application's asset catalog,
// under the prefix "res:". The platform supplies the assets through an
// AssetCatalogDataSource; without one nothing is found.

#include "Runtime/File/FileSystem.h"

// The bytes of one named data asset; they stay valid until the source releases it.
struct AssetCatalogData
{
    const void* bytes = nullptr;
    uint64_t length = 0;
    // The source's hold on the asset, handed back to ReleaseDataAsset.
    void* owner = nullptr;
};

class AssetCatalogDataSource
{
public:
    virtual ~AssetCatalogDataSource() = default;
    // True when an asset of that name exists and has data (possibly none bytes long).
    virtual bool FindDataAsset(const char* name, AssetCatalogData& outData) = 0;
    // Lets go of an asset FindDataAsset found; an open file keeps its asset until closed.
    virtual void ReleaseDataAsset(AssetCatalogData& data) { data = AssetCatalogData(); }
};

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    explicit AssetCatalogFileSystemHandler(const char* prefix, AssetCatalogDataSource* source = nullptr);

    void SetDataSource(AssetCatalogDataSource* source) { m_Source = source; }
    const core::string& GetPrefix() const { return m_Prefix; }

    bool Open(FileEntry& entry, int mode, uint32_t flags) override;
    bool Read(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, int origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

    bool IsPathHandled(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry& entry) override;
    const char* GetName() const override { return "AssetCatalog"; }
    bool IsDirectory(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool Lock(FileEntry& entry, int lockMode) override;
    bool Enumerate(FileEntry& entry, FileEntryInfoList& outList, bool recursive, uint64_t* totalSize, uint32_t flags) override;
    bool Exists(FileEntry& entry) override;

private:
    // The asset name: the path without the prefix and the "/" that follow it.
    const char* AssetName(const char* path) const;
    // A found asset must be handed to Release.
    bool Find(const char* path, AssetCatalogData& outData);
    void Release(AssetCatalogData& data);

    core::string m_Prefix;
    AssetCatalogDataSource* m_Source;
};
