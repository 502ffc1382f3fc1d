#pragma once
// The cloud document store as the game reaches it: operations on one named document that
// start at once and finish on a later poll (the caller polls once per frame), each with a
// finished flag, an error code when it failed, and its result; and listeners told of the
// changes to the documents. One store is installed at a time (a test its own); while none
// is, the folder store under the application's Library folder answers.
//
// Error codes: 1 the store could not read or write, 2 the result is not what was asked,
// 4 the store is unavailable (not signed in), 5 no such document, 6 some versions could
// not be listed or read (the rest is handed back).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform::CloudStore
{
enum CloudError : int32_t
{
    kCloudIoError = 1,
    kCloudBadResult = 2,
    kCloudUnavailable = 4,
    kCloudNoDocument = 5,
    kCloudVersionsIncomplete = 6,
};

// One stored version of a document in conflict with the others.
struct CloudVersion
{
    std::string identifier;
};

// Kinds of change: 0 a document was added, 1 changed, 2 removed.
struct CloudChange
{
    int32_t kind = 0;
    std::string documentName;
};

// What an operation hands back once finished; which members are filled depends on the
// operation.
struct CloudResult
{
    std::optional<bool> answer;
    std::optional<std::vector<uint8_t>> bytes;
    std::string versionsHash;
    std::vector<CloudVersion> versions;
};

class CloudOperation
{
public:
    // An operation that finishes at the first poll after `polls` polls (0: the first).
    explicit CloudOperation(int32_t polls = 0) : m_PollsLeft(polls) {}

    // One look at the operation; true once it has finished.
    bool Poll()
    {
        if (!m_Finished && m_PollsLeft-- <= 0)
        {
            m_Finished = true;
            if (m_OnFinish)
                m_OnFinish();
            m_OnFinish = nullptr;
        }
        return m_Finished;
    }
    bool Finished() const { return m_Finished; }
    const std::optional<int32_t>& Error() const { return m_Error; }
    const CloudResult& Result() const { return m_Result; }

    void Fail(int32_t code) { m_Error = code; }
    CloudResult& SetResult() { return m_Result; }
    // Runs when the operation finishes (the store's change notices).
    void OnFinish(std::function<void()> action) { m_OnFinish = std::move(action); }

private:
    int32_t m_PollsLeft;
    bool m_Finished = false;
    std::optional<int32_t> m_Error;
    CloudResult m_Result;
    std::function<void()> m_OnFinish;
};

using CloudOperationRef = std::shared_ptr<CloudOperation>;
using CloudChangeListener = std::function<void(const std::vector<CloudChange>&)>;

class CloudStore
{
public:
    virtual ~CloudStore() = default;

    virtual CloudOperationRef HasConflicts(const std::string& name) = 0;
    virtual CloudOperationRef FetchVersions(const std::string& name) = 0;
    virtual CloudOperationRef ReadVersion(const std::string& name, const std::string& identifier) = 0;
    virtual CloudOperationRef PickVersion(const std::string& name, const std::string& identifier, const std::string& versionsHash) = 0;
    virtual CloudOperationRef Read(const std::string& name) = 0;
    virtual CloudOperationRef Write(const std::string& name, const std::vector<uint8_t>& bytes) = 0;
    virtual CloudOperationRef Delete(const std::string& name) = 0;

    // Listeners by the id handed out (ids start at 1 so that 0 can mean none).
    int32_t AddChangeListener(CloudChangeListener listener);
    void RemoveChangeListener(int32_t id);
    int32_t ListenerCount() const { return static_cast<int32_t>(m_Listeners.size()); }

    // The installed store, or the folder store.
    static CloudStore& Current();
    // Installs the store (null removes it); the caller keeps ownership.
    static void Install(CloudStore* store);

protected:
    void NotifyChanges(const std::vector<CloudChange>& changes);

private:
    std::vector<std::pair<int32_t, CloudChangeListener>> m_Listeners;
    int32_t m_NextListenerId = 1;
};

// The store kept in a folder: each document a file of its name, its conflicting versions
// files in a folder beside it ("<name>.versions"). Operations do their work when started
// and report it at the first poll; an error code injected for the next operation of a
// kind (by the name of the operation) is reported instead of doing the work.
class FolderCloudStore final : public CloudStore
{
public:
    // The default root: "CloudDocuments" in the application's Library folder.
    FolderCloudStore();
    explicit FolderCloudStore(std::string root) : m_Root(std::move(root)) {}

    CloudOperationRef HasConflicts(const std::string& name) override;
    CloudOperationRef FetchVersions(const std::string& name) override;
    CloudOperationRef ReadVersion(const std::string& name, const std::string& identifier) override;
    CloudOperationRef PickVersion(const std::string& name, const std::string& identifier, const std::string& versionsHash) override;
    CloudOperationRef Read(const std::string& name) override;
    CloudOperationRef Write(const std::string& name, const std::vector<uint8_t>& bytes) override;
    CloudOperationRef Delete(const std::string& name) override;

    // The next operation of the kind ("HasConflicts", "Read", ...) fails with the code.
    void InjectError(const std::string& operation, int32_t code);
    // Adds a conflicting version of the document (as another device's copy would).
    void AddVersion(const std::string& name, const std::string& identifier, const std::vector<uint8_t>& bytes);
    const std::string& Root() const { return m_Root; }

private:
    std::string DocumentPath(const std::string& name) const;
    std::string VersionsPath(const std::string& name) const;
    // A new operation, failed with an injected code or with the name refused.
    CloudOperationRef Begin(const std::string& operation, const std::string& name, bool& failed);
    std::vector<std::string> VersionIdentifiers(const std::string& name) const;
    std::string HashOf(const std::vector<std::string>& identifiers) const;

    std::string m_Root;
    std::vector<std::pair<std::string, int32_t>> m_Injected;
};
} // namespace Platform::CloudStore
