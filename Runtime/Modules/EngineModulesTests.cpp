#include "Runtime/Modules/EngineModules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
int PositionOfClass(const char* className)
{
    size_t count = 0;
    const EngineModule* modules = GetEngineModules(count);
    int position = 0;
    for (size_t m = 0; m < count; ++m)
        for (size_t c = 0; c < modules[m].classCount; ++c, ++position)
            if (std::strcmp(modules[m].classes[c].className, className) == 0)
                return position;
    return -1;
}

TEST(EngineModules, ClassesBelongToTheirModules)
{
    struct Case
    {
        const char* className;
        const char* module;
    };
    const Case cases[] = {
        {"OcclusionCullingSettings", "Umbra"}, {"WebCamTexture", "Audio"}, {"BaseVideoTexture", "Audio"}, {"SampleClip", "Audio"},
        {"PhysicsManager", "Physics"},         {"TextAsset", "Core"},      {"NovaBehaviour", "Core"},     {"TilemapCollider2D", "Tilemap"},
        {"PlayerSettings", nullptr},  // a core manager, registered before the modules
    };
    for (const Case& test : cases)
    {
        const char* module = FindEngineModuleOfClass(test.className);
        EXPECT_STREQ(test.module, module) << test.className;
    }
    const EngineModule* umbra = FindEngineModule("Umbra");
    ASSERT_NE(nullptr, umbra);
    ASSERT_EQ(1u, umbra->classCount);
    EXPECT_TRUE(umbra->classes[0].registeredByModule) << "Umbra's class list is empty: its own function registers the class";
    EXPECT_EQ(29, umbra->classes[0].persistentTypeID);
}

TEST(EngineModules, CoreClassesComeAfterEveryFeatureClass)
{
    size_t count = 0;
    const EngineModule* modules = GetEngineModules(count);
    ASSERT_EQ(28u, count);
    EXPECT_STREQ("ParticleSystem", modules[0].name);
    EXPECT_STREQ("Core", modules[count - 1].name);
    const int firstCore = PositionOfClass("Behaviour");
    for (const char* name : {"GameObject", "Transform", "NovaBehaviour"})
        EXPECT_GT(PositionOfClass(name), PositionOfClass("WindZone")) << name;
    EXPECT_GT(firstCore, PositionOfClass("VideoPlayer"));

    std::set<int32_t> ids;
    size_t classes = 0;
    for (size_t m = 0; m < count; ++m)
        for (size_t c = 0; c < modules[m].classCount; ++c, ++classes)
            ids.insert(modules[m].classes[c].persistentTypeID);
    EXPECT_EQ(classes, ids.size()) << "every persistent type ID once";
}

TEST(EngineModules, HooksRunCoreFirstAndEveryModuleOnce)
{
    size_t count = 0;
    const char* const* order = GetModuleHookOrder(count);
    ASSERT_EQ(57u, count);
    EXPECT_EQ(59u, count + kEarlyModuleHookCount) << "entries in each callback list";
    EXPECT_STREQ("Core", order[0]);
    std::set<std::string> names(order, order + count);
    EXPECT_EQ(count, names.size());
    EXPECT_EQ(1u, names.count("TLS"));
    size_t moduleCount = 0;
    const EngineModule* modules = GetEngineModules(moduleCount);
    for (size_t m = 0; m < moduleCount; ++m)
        EXPECT_EQ(1u, names.count(modules[m].name)) << modules[m].name;
    // The named modules keep their fixed order.
    std::vector<std::string> named;
    for (size_t i = 0; i < count; ++i)
        if (FindEngineModule(order[i]) != nullptr)
            named.push_back(order[i]);
    EXPECT_EQ("AI", named[1]);
    EXPECT_EQ("Wind", named.back());
    EXPECT_EQ("NuvroConnect", named[named.size() - 6]);
}

TEST(EngineModules, RequiredComponentListsHoldEachModulesPairs)
{
    struct Case
    {
        const char* module;
        size_t pairs;
    };
    const Case cases[] = {
        {"Core", 18},  {"ParticleSystem", 6}, {"Physics", 14}, {"Vehicles", 1}, {"Cloth", 2},         {"Animation", 6}, {"UI", 1},
        {"Audio", 9},  {"Grid", 3},           {"Physics2D", 32}, {"Tilemap", 6}, {"TextRendering", 3}, {"VFX", 2},       {"Streaming", 1},
        {"AI", 0},     {"Umbra", 0},          {"TLS", 0},       {"Missing", 0},
    };
    for (const Case& test : cases)
    {
        const RequiredComponentList list = GetModuleRequiredComponents(test.module);
        EXPECT_EQ(test.pairs, list.count) << test.module;
        EXPECT_EQ(test.pairs == 0, list.pairs == nullptr) << test.module;
    }
    std::vector<std::string> composite;
    ForEachRequiredComponentPair(
        [](const RequiredComponentPair& pair, void* userData) {
            if (std::strcmp(pair.requiring, "CompositeCollider2D") == 0)
                static_cast<std::vector<std::string>*>(userData)->push_back(pair.required);
        },
        &composite);
    EXPECT_EQ((std::vector<std::string>{"Rigidbody2D", "Transform"}), composite);
    const RequiredComponentList core = GetModuleRequiredComponents("Core");
    EXPECT_STREQ("BillboardRenderer", core.pairs[0].requiring) << "Core's list is read first";
}
} // namespace
