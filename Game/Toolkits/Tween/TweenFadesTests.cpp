// Fades of volume and alpha, with the engine's audio and material calls recorded at
// their internal calls and the frames stepped by hand.

#include "Game/Toolkits/Tween/TweenFades.h"

#include <gtest/gtest.h>

#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Math/Color.h"

namespace
{
using ScriptRuntime::Ref;

// The frame time that both the scaled and the unscaled clock report, so a tween moves the same on
// either.
float s_FadeDelta = 0;
float ReadFadeDelta()
{
    return s_FadeDelta;
}

float s_Volume = 0;
// Counts writes, because an unchanged volume alone would not show that the fade stopped calling
// the source.
int s_VolumeWrites = 0;
float GetVolume(ScriptRuntime::Object*)
{
    return s_Volume;
}
void SetVolume(ScriptRuntime::Object*, float value)
{
    s_Volume = value;
    ++s_VolumeWrites;
}

// One colour property of one material, by the id the shader gave its name.
ColorRGBAf s_TintColor;
// The id used by the latest read or write, which tells the test which property the fade addressed.
int32_t s_TintId = 0;
int32_t PropertyId(Ref<System::String> name)
{
    // Only "_Tint" gets 7; any other name, the main colour's included, gets 1.
    return name->ToUtf8() == "_Tint" ? 7 : 1;
}
void GetMaterialColor(ScriptRuntime::Object*, int32_t id, ColorRGBAf* color)
{
    s_TintId = id;
    *color = s_TintColor;
}
void SetMaterialColor(ScriptRuntime::Object*, int32_t id, const ColorRGBAf* color)
{
    s_TintId = id;
    s_TintColor = *color;
}

// Only its address is used, as a non-null engine pointer for the script wrappers.
int s_BoundEngineObject;

class TweenFadesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Tween fade tests");
        ScriptRuntime::AddInternalCall("NuvroEngine.Time::get_deltaTime()", &ReadFadeDelta);
        ScriptRuntime::AddInternalCall("NuvroEngine.Time::get_unscaledDeltaTime()", &ReadFadeDelta);
        ScriptRuntime::AddInternalCall("NuvroEngine.AudioSource::get_volume()", &GetVolume);
        ScriptRuntime::AddInternalCall("NuvroEngine.AudioSource::set_volume(System.Single)", &SetVolume);
        ScriptRuntime::AddInternalCall("NuvroEngine.Shader::PropertyToID(System.String)", &PropertyId);
        ScriptRuntime::AddInternalCall("NuvroEngine.Material::GetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                       &GetMaterialColor);
        ScriptRuntime::AddInternalCall("NuvroEngine.Material::SetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                       &SetMaterialColor);
        // The recorded state is static, so each test sets its start values again.
        s_Volume = 1;
        s_VolumeWrites = 0;
        s_TintColor = ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f);
    }
    void TearDown() override
    {
        // The host lets go of its tweens first, since they hold references to script objects that
        // need the runtime.
        Tweening::TweenHost::Reset();
        ScriptRuntime::Shutdown();
    }
    // A script wrapper bound to a live engine object, as the engine hands them out.
    template <typename T>
    Ref<T> Bound()
    {
        Ref<T> object(static_cast<T*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<T>())));
        // With a null pointer here the wrapper would compare equal to null and Fade would return
        // no tween.
        object->m_CachedPtr = &s_BoundEngineObject;
        return object;
    }
    void Frame(float delta)
    {
        // The delta is set before the step, which reads it through the recorded time calls.
        s_FadeDelta = delta;
        Tweening::TweenHost::Step();
    }
};

TEST_F(TweenFadesTest, AnAudioFadeEndsOnTheVolumeAndStopsWithItsSource)
{
    Ref<NuvroEngine::AudioSource> source = Bound<NuvroEngine::AudioSource>();
    Tweening::Fade(source, 0.0f, 1.0f)->SetEase(Tween::Ease::kLinear);
    Frame(0.25f);
    // Linear from 1 to 0 over one second: after 0.25 s the volume is 1 - 0.25 = 0.75.
    EXPECT_NEAR(s_Volume, 0.75f, 1e-6f);
    EXPECT_EQ(Tweening::TweenHost::Manager().IsTweening(source.Get()), 1);
    // Takes the time to 1.25 s, past the end. The fade must stop exactly on 0, hence the exact
    // comparison below.
    Frame(1.0f);
    EXPECT_EQ(s_Volume, 0.0f);

    auto fade = Tweening::Fade(source, 1.0f, 1.0f);
    Frame(0.25f);
    // Taken after one step of the second fade, so any later write would show up as a higher count.
    int writes = s_VolumeWrites;
    // Stands for the engine destroying the source while the script still holds its wrapper.
    source->m_CachedPtr = nullptr;
    Frame(0.25f);
    EXPECT_EQ(s_VolumeWrites, writes);
    EXPECT_FALSE(fade->IsActive());
    // The wrapper now compares equal to null, so a new fade is refused at the null check.
    EXPECT_EQ(Tweening::Fade(source, 1.0f, 1.0f), nullptr);
}

TEST_F(TweenFadesTest, AlphaFadesLeaveTheOtherChannels)
{
    Ref<NuvroEngine::Material> material = Bound<NuvroEngine::Material>();
    Tweening::Fade(material, 0.0f, 1.0f, System::String::New("_Tint"))->SetEase(Tween::Ease::kLinear);
    Ref<NuvroEngine::UI::Graphic> graphic = Bound<NuvroEngine::UI::Graphic>();
    graphic->set_color(NuvroEngine::Color{1, 0, 0, 1});
    Tweening::Fade(graphic, 0.5f, 1.0f)->SetEase(Tween::Ease::kLinear);
    Sprite2D::Sprite sprite;
    sprite.SetColor({0, 1, 0, 0});
    Tweening::Fade(sprite, 1.0f, 1.0f)->SetEase(Tween::Ease::kLinear);

    Frame(0.5f);
    // Changed between two steps: a fade that had stored the whole colour at its start would write
    // the old red back.
    s_TintColor.r = 0.9f; // recoloured by the game meanwhile
    // Turns the graphic from red to blue but passes its current alpha through, so the fade is not
    // disturbed.
    graphic->set_color(NuvroEngine::Color{0, 0, 1, graphic->color().a});
    Frame(0.25f);
    // An id of 1 here would mean that the fade had ignored the property name it was given.
    EXPECT_EQ(s_TintId, 7);
    // 0.5 + 0.25 = 0.75 s have passed, so the alpha is 1 - 0.75 = 0.25.
    EXPECT_NEAR(s_TintColor.a, 0.25f, 1e-6f);
    EXPECT_EQ(s_TintColor.r, 0.9f);
    EXPECT_EQ(s_TintColor.g, 0.4f);
    // From 1 towards 0.5: 1 - 0.5 * 0.75 = 0.625.
    EXPECT_NEAR(graphic->color().a, 0.625f, 1e-6f);
    EXPECT_EQ(graphic->color().b, 1.0f);
    EXPECT_NEAR(sprite.Alpha(), 0.75f, 1e-6f);
    EXPECT_EQ(sprite.GetColor().g, 1.0f);
    // Killing with true first moves the fade to its end, so the alpha goes from 0.75 to 1. It also
    // removes the tween before the local sprite goes out of scope.
    EXPECT_EQ(Tweening::TweenHost::Manager().Kill(&sprite, true), 1);
    EXPECT_EQ(sprite.Alpha(), 1.0f);
}
}
