/*
 * Checks the listener against a running manager and the kit's own record of listener 0. The
 * fixture places a listener before activating it, so registration already sends the right
 * position, and the tests then step the manager by hand and compare what the kit holds. The last
 * test needs no scene and exercises the extension property list alone.
 */
#include <gtest/gtest.h>

#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioTestFixture.h"
#include "Platform/SoundKit/SoundKitHooks.h"

namespace
{
class AudioListenerTest : public AudioComponentTest
{
protected:
    void RegisterAudioComponentClasses() override { RegisterAudioListenerClasses(); }
    AudioListener* MakeListener(const Vector3f& position)
    {
        // The position is set before the component is added and the object activated, because
        // registration reads the transform at once.
        GameObject* gameObject = MakeGameObject("Ears");
        TransformOf(gameObject)->SetPosition(position);
        AudioListener* listener = Add<AudioListener>(gameObject);
        gameObject->Activate();
        return listener;
    }
    FMOD::VECTOR KitListenerPosition()
    {
        // Asks the kit rather than the listener, so a failure to hand the position on shows up as
        // well.
        FMOD::VECTOR position{}, velocity{}, forward{}, up{};
        m_Manager->GetFMODSystem()->get3DListenerAttributes(0, &position, &velocity, &forward, &up);
        return position;
    }
};

TEST_F(AudioListenerTest, TheLastRegisteredListenerIsActiveAndEndsEachFrame)
{
    AudioListener* first = MakeListener(Vector3f(1, 0, 0));
    EXPECT_EQ(1.0f, KitListenerPosition().x) << "registering sends the attributes";
    AudioListener* second = MakeListener(Vector3f(2, 0, 0));
    EXPECT_EQ(static_cast<AudioListenerEntry*>(second), m_Manager->GetActiveListener());
    m_Manager->Update();
    EXPECT_EQ(2.0f, KitListenerPosition().x);
    // The first listener has decided its mode although it is not the active one, so the manager
    // updates every listed listener it holds here.
    EXPECT_EQ(AudioListener::kVelocityUpdateDynamic, first->GetDecidedVelocityUpdateMode());

    // Disabling takes the second listener off the list, which leaves the first as the last
    // registered.
    second->SetEnabled(false);
    EXPECT_EQ(static_cast<AudioListenerEntry*>(first), m_Manager->GetActiveListener());
    // This update also refreshes the first listener's matrix. Its element 12 is row 0 of column 3,
    // the x translation, and is -1 for a listener at x = 1.
    m_Manager->Update();
    EXPECT_EQ(1.0f, KitListenerPosition().x);
    // The manager's spatial data takes the active listener's world-to-local matrix.
    EXPECT_EQ(-1.0f, first->GetWorldToLocalMatrix()[12]);
}

TEST_F(AudioListenerTest, VelocityIsTheMoveSinceTheLastUpdateTimesTheInverseStep)
{
    AudioListener* listener = MakeListener(Vector3f(0, 0, 0));
    m_Manager->Update();
    EXPECT_EQ(0.0f, listener->GetVelocity().x) << "a listener at rest";
    TransformOf(listener->GetGameObject())->SetPosition(Vector3f(5, 0, -2));
    // Without a time step to divide by, the inverse step counts as 1.
    m_Manager->Update();
    // (5, 0, -2) less the old position (0, 0, 0), times 1, is the velocity itself.
    EXPECT_EQ(5.0f, listener->GetVelocity().x);
    EXPECT_EQ(-2.0f, listener->GetVelocity().z);
    FMOD::VECTOR position{}, velocity{}, forward{}, up{};
    m_Manager->GetFMODSystem()->get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    EXPECT_EQ(5.0f, velocity.x);
    EXPECT_EQ(1.0f, up.y);
    EXPECT_EQ(1.0f, forward.z);
    // A per-frame listener ignores the fixed step.
    TransformOf(listener->GetGameObject())->SetPosition(Vector3f(9, 0, 0));
    // The object already stands at x = 9, yet the kit must still report 5 after the fixed step.
    m_Manager->FixedUpdate();
    EXPECT_EQ(5.0f, KitListenerPosition().x);
    m_Manager->Update();
    // The skipped fixed step left the last position at 5, so the next frame sees 9 - 5 = 4.
    EXPECT_EQ(4.0f, listener->GetVelocity().x);
}
} // namespace

namespace
{
TEST_F(AudioListenerTest, ExtensionPropertiesReadZeroOutsideAndClearByExtension)
{
    // The listener has no game object, which the property calls do not need.
    AudioListener* listener = NewObject<AudioListener>();
    listener->AddExtensionProperty(7, 1, 0.5f);
    listener->AddExtensionProperty(8, 2, 1.5f);
    listener->AddExtensionProperty(7, 3, 2.5f);
    listener->AddExtensionProperty(9, 4, 3.5f);
    struct Case
    {
        int32_t index;
        uint32_t extension, property;
        float value;
    };
    // One index below the range, the first, the last and one past the end.
    const Case cases[] = {{-1, 0, 0, 0.0f}, {0, 7, 1, 0.5f}, {3, 9, 4, 3.5f}, {4, 0, 0, 0.0f}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.extension, listener->ReadExtensionName(c.index)) << c.index;
        EXPECT_EQ(c.property, listener->ReadExtensionPropertyName(c.index)) << c.index;
        EXPECT_EQ(c.value, listener->ReadExtensionPropertyValue(c.index)) << c.index;
    }
    // From the last record back: each match takes the then-last record's place.
    listener->ClearExtensionProperties(7);
    // Names 7, 8, 7, 9: index 2 takes the 9, giving 7, 8, 9; index 0 then takes that 9, giving 9,
    // 8.
    ASSERT_EQ(2, listener->GetNumExtensionProperties());
    EXPECT_EQ(9u, listener->ReadExtensionName(0));
    EXPECT_EQ(8u, listener->ReadExtensionName(1));
    listener->ResetToDefaults();
    EXPECT_EQ(0, listener->GetNumExtensionProperties());
    Object::DestroyPersistentAware(listener);
}
} // namespace
