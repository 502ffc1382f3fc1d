#include "Runtime/BaseClasses/GameManager.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Serialization/TestPersistentManager.h"

namespace
{
// Stand-ins for the global managers that the engine loads before graphics.
template<int Slot>
class StandInManager : public GlobalGameManager
{
public:
    StandInManager(MemLabelId label, int creationMode) : GlobalGameManager(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};
template<int Slot>
TypeRecord StandInManager<Slot>::s_Type;

// Derives from NamedObject and not from a manager class, so it can also play the object of another
// class in a manager's place.
class StandInPreloadData : public NamedObject
{
public:
    StandInPreloadData(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    static void Assets(Object*, dynamic_array<int32_t>& ids)
    {
        // No objects are placed under these two IDs; the test only looks for them in the list of
        // requested loads.
        ids.push_back(501);
        ids.push_back(503);
    }
};
TypeRecord StandInPreloadData::s_Type;

template<int Slot>
void RegisterStandIn(const char* name, int32_t id)
{
    // The name matters more than the class here, because Resolve finds a slot's class by name. The
    // factory makes the class concrete.
    RegisterObjectClass({&StandInManager<Slot>::s_Type, GlobalGameManager::GetTypeStatic(), name, "", "Core", id, sizeof(StandInManager<Slot>),
                         &ProduceObjectOfType<StandInManager<Slot>>});
}

class GameManagerTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        // Only the six slots loaded before graphics get a class here, so others, such as the audio
        // manager's, stay without an expected type.
        RegisterStandIn<0>("PlayerSettings", 129);
        RegisterStandIn<1>("InputManager", 13);
        RegisterStandIn<6>("GraphicsSettings", 30);
        RegisterStandIn<10>("BuildSettings", 141);
        RegisterStandIn<11>("QualitySettings", 47);
        RegisterStandIn<16>("RuntimeInitializeOnLoadManager", 300);
        RegisterObjectClass({&StandInPreloadData::s_Type, NamedObject::GetTypeStatic(), "PreloadData", "", "Core", 150, sizeof(StandInPreloadData),
                             &ProduceObjectOfType<StandInPreloadData>});
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetPersistentManager(&m_Files);
    }
    void TearDown() override
    {
        // The objects are destroyed while the file manager is still installed. Afterwards the
        // global pointer is reset, as it would otherwise point to a member of a fixture that is
        // gone.
        for (Object* object : m_Created)
            Object::DestroyPersistentAware(object);
        SetPersistentManager(nullptr);
        SetPreloadDataAssetsAccessor(nullptr);
        ObjectModelTest::TearDown();
    }

    // Puts an object of the given type at a local file ID of a file.
    template<typename T>
    T* Place(const char* path, int64_t localFileID)
    {
        T* object = NewObject<T>();
        m_Created.push_back(object);
        // The file entry holds only the instance ID; the object itself stays in m_Created, which
        // TearDown goes through.
        m_Files.AddFileObject(path, localFileID, object->GetInstanceID());
        return object;
    }
    void PlaceAllBeforeGraphicsManagersExcept(int missingSlot)
    {
        // The file ID is the slot plus 1, so slot 16 goes to ID 17. An argument that matches no
        // slot, such as -1, places all six.
        if (missingSlot != 0) Place<StandInManager<0>>("globalgamemanagers", 1);
        if (missingSlot != 1) Place<StandInManager<1>>("globalgamemanagers", 2);
        if (missingSlot != 6) Place<StandInManager<6>>("globalgamemanagers", 7);
        if (missingSlot != 10) Place<StandInManager<10>>("globalgamemanagers", 11);
        if (missingSlot != 11) Place<StandInManager<11>>("globalgamemanagers", 12);
        if (missingSlot != 16) Place<StandInManager<16>>("globalgamemanagers", 17);
    }

    TestPersistentManager m_Files;
    std::vector<Object*> m_Created;
};

// A build without an input manager class: its slot cannot be in the data either.
class GameManagerWithoutInputTest : public GameManagerTest
{
protected:
    // The base version is not called, since it would register the input manager that this build is
    // meant to lack.
    void RegisterTestClasses() override
    {
        RegisterStandIn<0>("PlayerSettings", 129);
        RegisterStandIn<6>("GraphicsSettings", 30);
        RegisterStandIn<10>("BuildSettings", 141);
        RegisterStandIn<11>("QualitySettings", 47);
        RegisterStandIn<16>("RuntimeInitializeOnLoadManager", 300);
    }
};

TEST_F(GameManagerWithoutInputTest, SlotsOfClassesTheBuildLacksAreSkipped)
{
    // Slot 1 has neither a class nor an object. If it were not skipped, the load would stop there
    // and slot 16, the last one, would stay empty.
    PlaceAllBeforeGraphicsManagersExcept(1);
    EXPECT_EQ(LoadGlobalManagersNoGraphics("globalgamemanagers"), "");
    EXPECT_FALSE(IsManagerPresent(kInputManager));
    EXPECT_TRUE(IsManagerPresent(kRuntimeInitializeOnLoadManager));
}

TEST_F(GameManagerTest, ResolveFindsTheRegisteredSlotClassesOnly)
{
    // The tag manager's class comes from the core registration and the quality settings' from this
    // fixture; nothing registers the other two.
    EXPECT_EQ(GetManagerContext().expectedTypes[kTagManager], FindTypeByName("TagManager"));
    EXPECT_EQ(GetManagerContext().expectedTypes[kQualitySettings], StandInManager<11>::GetTypeStatic());
    EXPECT_EQ(GetManagerContext().expectedTypes[kClusterInputManager], nullptr);
    EXPECT_EQ(GetManagerContext().expectedTypes[kAudioManager], nullptr);
}

TEST_F(GameManagerTest, LoadingBeforeGraphicsFillsTheSixSlots)
{
    PlaceAllBeforeGraphicsManagersExcept(-1);
    EXPECT_EQ(LoadGlobalManagersNoGraphics("globalgamemanagers"), "");
    for (int slot : {0, 1, 6, 10, 11, 16})
        EXPECT_TRUE(IsManagerPresent(slot)) << slot;
    // The name comes from the type record, so it is the registered name and not that of the C++
    // template.
    EXPECT_STREQ(GetManagerFromContext(kQualitySettings)->GetName(), "QualitySettings");
}

TEST_F(GameManagerTest, MissingManagerNamesItsClassAndSlotAfterTheEarlierSlots)
{
    // The load tries the slots in the order 0, 1, 10, 6, 11, 16. The first four are therefore
    // filled, while slot 16 is never reached although its manager is in the file.
    PlaceAllBeforeGraphicsManagersExcept(11);
    EXPECT_EQ(LoadGlobalManagersNoGraphics("globalgamemanagers"),
              "Failed to load QualitySettings (internal index #11).\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform support versions.");
    for (int slot : {0, 1, 10, 6})
        EXPECT_TRUE(IsManagerPresent(slot)) << slot;
    EXPECT_FALSE(IsManagerPresent(kRuntimeInitializeOnLoadManager));
}

TEST_F(GameManagerTest, ManagerOfTheWrongClassFailsTheLoad)
{
    Place<StandInManager<0>>("globalgamemanagers", 1);
    Place<StandInManager<6>>("globalgamemanagers", 2); // where InputManager belongs
    const core::string error = LoadGlobalManagersNoGraphics("globalgamemanagers");
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the message without the rest.
    EXPECT_EQ(error.rfind("Failed to load InputManager (internal index #1).", 0), 0u) << error.c_str();
    EXPECT_FALSE(IsManagerPresent(kInputManager));
}

// What a damaged file holds in a slot's place never fills the slot: an object of another
// class (a scene file in place of the managers) or a manager whose read ran out of its
// bytes. Before graphics the load fails naming the slot; after, the slot stays empty
// as for a missing manager.
TEST_F(GameManagerTest, ObjectsOfAnotherClassAndManagersReadPastTheirBytesLeaveTheirSlotEmpty)
{
    struct Case
    {
        const char* name;
        bool wrongClass;
        bool outOfBounds;
    };
    for (const Case& test : {Case{"another class", true, false}, Case{"read out of bounds", false, true}})
    {
        SCOPED_TRACE(test.name);
        // Clearing drops the expected classes as well. Without the Resolve that follows, every
        // slot would be skipped and the load would report success.
        ClearManagerContext();
        ManagerSlots::Resolve();
        PlaceAllBeforeGraphicsManagersExcept(0);
        Object* settings = test.wrongClass ? static_cast<Object*>(Place<StandInPreloadData>("globalgamemanagers", 1))
                                           : static_cast<Object*>(Place<StandInManager<0>>("globalgamemanagers", 1));
        // In this case the object has the right class, so only the mark on its read can keep it
        // out of the slot.
        if (test.outOfBounds)
            m_Files.outOfBoundsReads.insert(settings->GetInstanceID());
        EXPECT_EQ(LoadGlobalManagersNoGraphics("globalgamemanagers"),
                  "Failed to load PlayerSettings (internal index #0).\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform support versions.");
        EXPECT_FALSE(IsManagerPresent(kPlayerSettings));

        // After graphics: the same slot, and one loaded only then.
        Place<StandInPreloadData>("globalgamemanagers.assets", 1);
        const int32_t quality = Place<StandInManager<11>>("globalgamemanagers", 12)->GetInstanceID();
        // A real manager, but of the class that belongs in slot 6, so being a manager is not
        // enough to fill slot 1.
        Object* input = test.wrongClass ? static_cast<Object*>(Place<StandInManager<6>>("globalgamemanagers", 2))
                                        : static_cast<Object*>(Place<StandInManager<1>>("globalgamemanagers", 2));
        if (test.outOfBounds)
            m_Files.outOfBoundsReads.insert(input->GetInstanceID());
        // The empty text shows that unfilled slots are no error after graphics; the preload data
        // is present, and no accessor is set to list assets.
        EXPECT_EQ(LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 0xFFFFFFFFu), "");
        EXPECT_FALSE(IsManagerPresent(kPlayerSettings));
        EXPECT_FALSE(IsManagerPresent(kInputManager));
        // The two rejected slots do not keep a later, intact manager from being loaded.
        EXPECT_EQ(GetManagerFromContext(kQualitySettings)->GetInstanceID(), quality);
        // The file manager is shared by both cases, so the marks must not carry over.
        m_Files.outOfBoundsReads.clear();
    }
}

TEST_F(GameManagerTest, LoadingWithGraphicsNeedsPreloadDataAndLoadsItsAssets)
{
    PlaceAllBeforeGraphicsManagersExcept(-1);
    // The managers are loaded before the preload data is checked, so the slots are filled even
    // though this call fails.
    EXPECT_EQ(LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 0xFFFFFFFFu), "PreloadData is missing. It should always be there.");
    EXPECT_TRUE(IsManagerPresent(kQualitySettings));
    EXPECT_FALSE(IsManagerPresent(kClusterInputManager));

    Place<StandInPreloadData>("globalgamemanagers.assets", 1);
    SetPreloadDataAssetsAccessor(&StandInPreloadData::Assets);
    EXPECT_EQ(LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 0xFFFFFFFFu), "");
    // The IDs must arrive in the order in which the accessor listed them.
    EXPECT_EQ(m_Files.loadedObjects, (std::vector<int32_t>{501, 503}));
    EXPECT_EQ(m_Files.completelyLoaded, (std::vector<std::string>{"globalgamemanagers.assets"}));

    m_Files.loadFileResult = 3;
    // A mask of 0 selects no slot, and the preload data is in place by now, so the error can come
    // only from the result set above.
    EXPECT_EQ(LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 0), "PlayerInitEngineGraphics: Loading game manager assets failed");
}

TEST_F(GameManagerTest, DestroyingAManagerEmptiesItsSlot)
{
    // Not entered in m_Created, because the test destroys the manager itself and TearDown would do
    // so a second time.
    Object* manager = NewObject<StandInManager<11>>();
    SetManagerInContext(kQualitySettings, manager);
    // SetManagerInContext checks no class, so the same manager can be put in a second slot to show
    // that both are emptied.
    SetManagerInContext(kRenderSettings, manager);
    Object::DestroyPersistentAware(manager);
    EXPECT_EQ(GetManagerFromContext(kQualitySettings), nullptr);
    EXPECT_EQ(GetManagerFromContext(kRenderSettings), nullptr);
}
} // namespace
