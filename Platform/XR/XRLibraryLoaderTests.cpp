#include "Platform/XR/XRLibraryLoader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
// Stands for the engine's registry (same four entries): it knows no interface, so the
// plug-in finds nothing to bind and only keeps the pointer it was handed.
struct FakeRegistry
{
    void* (*findInterface)(const void*) = [](const void*) -> void* { return nullptr; };
    void (*addInterface)(const void*, void*) = [](const void*, void*) {};
    void* (*findInterfaceByHalves)(uint64_t, uint64_t) = [](uint64_t, uint64_t) -> void* { return nullptr; };
    void (*addInterfaceByHalves)(uint64_t, uint64_t, void*) = [](uint64_t, uint64_t, void*) {};
};

class XRLibraryLoaderTest : public ::testing::Test
{
protected:
    ~XRLibraryLoaderTest() override { SetXRLibraryFolder(nullptr); }
};
} // namespace

TEST_F(XRLibraryLoaderTest, OnlyPlainNamesOfTheFolderThatHaveTheEntryAreOpened)
{
    FakeRegistry registry;
    PluginInterfaceRegistry* handed = reinterpret_cast<PluginInterfaceRegistry*>(&registry);
    EXPECT_EQ(OpenXRLibrary("NativeExamplePlugin", handed), nullptr) << "no folder: nothing opens";

    SetXRLibraryFolder(NUVRO_XR_TEST_LIBRARY_FOLDER);
    struct Case
    {
        const char* name;
        const char* why;
    };
    const Case refused[] = {
        {"", "empty"},
        {"Missing", "no such library"},
        {"NotAPlugin", "a library without the entry"},
        {"../XRTestLibraries/NativeExamplePlugin", "a path out of the folder"},
        {"sub/NativeExamplePlugin", "a path"},
        {"sub\\NativeExamplePlugin", "a path with the other separator"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(OpenXRLibrary(c.name, handed), nullptr) << c.why;
    EXPECT_EQ(OpenXRLibrary(nullptr, handed), nullptr);

    void* library = OpenXRLibrary("NativeExamplePlugin", handed);
    ASSERT_NE(library, nullptr);
    typedef int (*Counter)();
    typedef const void* (*RegistryPointer)();
    auto loads = reinterpret_cast<Counter>(FindXRLibrarySymbol(library, "XRTestPluginLoads"));
    auto given = reinterpret_cast<RegistryPointer>(FindXRLibrarySymbol(library, "XRTestPluginRegistry"));
    ASSERT_NE(loads, nullptr);
    ASSERT_NE(given, nullptr);
    const int before = loads();
    EXPECT_GE(before, 1);
    EXPECT_EQ(given(), &registry) << "the entry got the engine's registry";
    EXPECT_EQ(FindXRLibrarySymbol(library, "NoSuchSymbol"), nullptr);

    EXPECT_EQ(OpenXRLibrary("NativeExamplePlugin", handed), library) << "the library stays open";
    EXPECT_EQ(loads(), before + 1) << "a second open runs the entry again";
    EXPECT_EQ(std::string(GetXRLibraryFolder()), NUVRO_XR_TEST_LIBRARY_FOLDER);
}
