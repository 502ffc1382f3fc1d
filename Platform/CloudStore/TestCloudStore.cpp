/*
 * Answers the cloud store operations from maps that a test fills and inspects. Each operation
 * passes through Begin, which records the call, sets the number of polls and applies a queued
 * error. The work is then done at the call itself and merely reported by a later poll, except for
 * Write, which changes the document when its operation finishes.
 */
#include "Platform/CloudStore/TestCloudStore.h"

namespace Platform::CloudStore
{
// Starts an operation of the given kind, already failed if a code is queued for that kind. With
// errors["Read"] holding 4 and 5, the first Read fails with 4, the second with 5, and the third
// does its work.
CloudOperationRef TestCloudStore::Begin(const std::string& kind, const std::string& call)
{
    // Recorded before the error is looked up, so failed operations show in the list too.
    calls.push_back(call);
    CloudOperationRef operation = std::make_shared<CloudOperation>(pollsToFinish);
    auto found = errors.find(kind);
    if (found != errors.end() && !found->second.empty())
    {
        operation->Fail(found->second.front());
        found->second.erase(found->second.begin());
    }
    return operation;
}

CloudOperationRef TestCloudStore::HasConflicts(const std::string& name)
{
    // Begin's error is checked first so that an injected code is not overwritten by
    // kCloudNoDocument.
    CloudOperationRef operation = Begin("HasConflicts", "conflicts " + name);
    if (!operation->Error())
    {
        if (documents.count(name) == 0)
            operation->Fail(kCloudNoDocument);
        else
            operation->SetResult().answer = !versions[name].empty();
    }
    return operation;
}

CloudOperationRef TestCloudStore::FetchVersions(const std::string& name)
{
    CloudOperationRef operation = Begin("FetchVersions", "versions " + name);
    // Filled in even when Begin failed the operation, so an injected code 6 comes with a list as
    // well.
    operation->SetResult().versionsHash = versionsHash;
    for (const auto& version : versions[name])
        operation->SetResult().versions.push_back({version.first});
    return operation;
}

CloudOperationRef TestCloudStore::ReadVersion(const std::string& name, const std::string& identifier)
{
    CloudOperationRef operation = Begin("ReadVersion", "read version " + name + " " + identifier);
    if (operation->Error())
        return operation;
    // The comma expression stores the bytes and then returns the operation; falling out of the
    // loop means the identifier is unknown.
    for (const auto& version : versions[name])
        if (version.first == identifier)
            return operation->SetResult().bytes = version.second, operation;
    operation->Fail(kCloudVersionsIncomplete);
    return operation;
}

CloudOperationRef TestCloudStore::PickVersion(const std::string& name, const std::string& identifier, const std::string& hash)
{
    CloudOperationRef operation = Begin("PickVersion", "pick " + name + " " + identifier);
    if (operation->Error())
        return operation;
    // Compared with the store's one versionsHash, which no operation here changes; a test changes
    // it to make a caller's hash stale. A mismatch leaves document and versions as they were.
    if (hash != versionsHash)
        return operation->Fail(kCloudBadResult), operation;
    for (const auto& version : versions[name])
        if (version.first == identifier)
            documents[name] = version.second;
    versions.erase(name);
    return operation;
}

CloudOperationRef TestCloudStore::Read(const std::string& name)
{
    CloudOperationRef operation = Begin("Read", "read " + name);
    if (operation->Error())
        return operation;
    auto found = documents.find(name);
    if (found == documents.end())
        operation->Fail(kCloudNoDocument);
    else
        operation->SetResult().bytes = found->second;
    return operation;
}

CloudOperationRef TestCloudStore::Write(const std::string& name, const std::vector<uint8_t>& bytes)
{
    CloudOperationRef operation = Begin("Write", "write " + name + " " + std::to_string(bytes.size()));
    if (operation->Error())
        return operation;
    const bool existed = documents.count(name) != 0;
    // Runs at the finishing poll, so a read started before then still gets the old bytes. Name and
    // bytes are captured by copy because the caller's references may be gone by that time; the
    // store is captured by pointer and must outlive the polling.
    operation->OnFinish([this, name, bytes, existed] {
        documents[name] = bytes;
        NotifyChanges({{existed ? 1 : 0, name}});
    });
    return operation;
}

CloudOperationRef TestCloudStore::Delete(const std::string& name)
{
    CloudOperationRef operation = Begin("Delete", "delete " + name);
    if (operation->Error())
        return operation;
    // Takes effect at the call. A missing document gives the answer false, without an error.
    operation->SetResult().answer = documents.erase(name) != 0;
    return operation;
}
} // namespace Platform::CloudStore
