#pragma once
// Test support: an asset-bundle interface that only names the archive mount prefix, for
// code that treats paths inside archives specially. Registers itself while it lives.

#include "Runtime/Interfaces/ModuleInterfaces.h"

class TestAssetBundleInterface : public IAssetBundle
{
public:
    TestAssetBundleInterface() : m_Previous(GetIAssetBundle()) { SetIAssetBundle(this); }
    ~TestAssetBundleInterface() override { SetIAssetBundle(m_Previous); }
    TestAssetBundleInterface(const TestAssetBundleInterface&) = delete;
    TestAssetBundleInterface& operator=(const TestAssetBundleInterface&) = delete;

    const char* GetArchivePathPrefix() override { return "archive:/"; }
    void CollectRootedObjects(dynamic_array<int32_t>& /*instanceIDs*/) override {}
    bool IsAssetBundleType(const TypeRecord* /*type*/) override { return false; }

private:
    IAssetBundle* m_Previous;
};
