#pragma once
// Test support: a cloud store in memory that installs itself for its lifetime. The test
// sets the documents and their conflicting versions (in order), an error code for the
// next operations of a kind, and after how many polls operations finish; every operation
// started is recorded as a line ("conflicts save.dat", "versions save.dat", "read version
// save.dat v2", "pick save.dat v2", "read save.dat", "write save.dat 12", "delete
// save.dat").

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Platform/CloudStore/CloudStore.h"

namespace Platform::CloudStore
{
class TestCloudStore final : public CloudStore
{
public:
    TestCloudStore() { Install(this); }
    ~TestCloudStore() override
    {
        if (&Current() == this)
            Install(nullptr);
    }
    TestCloudStore(const TestCloudStore&) = delete;
    TestCloudStore& operator=(const TestCloudStore&) = delete;

    CloudOperationRef HasConflicts(const std::string& name) override;
    CloudOperationRef FetchVersions(const std::string& name) override;
    CloudOperationRef ReadVersion(const std::string& name, const std::string& identifier) override;
    CloudOperationRef PickVersion(const std::string& name, const std::string& identifier, const std::string& versionsHash) override;
    CloudOperationRef Read(const std::string& name) override;
    CloudOperationRef Write(const std::string& name, const std::vector<uint8_t>& bytes) override;
    CloudOperationRef Delete(const std::string& name) override;

    // Tells the listeners of changes, as another device's edit would.
    void Announce(const std::vector<CloudChange>& changes) { NotifyChanges(changes); }

    std::map<std::string, std::vector<uint8_t>> documents;
    // Per document, its conflicting versions in order: identifier and bytes.
    std::map<std::string, std::vector<std::pair<std::string, std::vector<uint8_t>>>> versions;
    // Per operation kind ("HasConflicts", "FetchVersions", "ReadVersion", "PickVersion",
    // "Read", "Write", "Delete"), codes that the next operations of that kind fail with,
    // in order.
    std::map<std::string, std::vector<int32_t>> errors;
    int32_t pollsToFinish = 0;
    std::vector<std::string> calls;
    std::string versionsHash = "hash-1";

private:
    CloudOperationRef Begin(const std::string& kind, const std::string& call);
};
} // namespace Platform::CloudStore
