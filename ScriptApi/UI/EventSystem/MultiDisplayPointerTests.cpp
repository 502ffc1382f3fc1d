// Pointer positions on several displays: drags keep to the display they began on, press
// displays the engine does not report give no position, and the mouse is mapped into the
// main display's rendered area.

#include "ScriptApi/UI/EventSystem/MultiDisplayPointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Display.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"

namespace NuvroEngine::UI
{
namespace
{
class MultiDisplayPointerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Multi-display pointer tests");
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        fakes->Add<int32_t(int32_t, int32_t, int32_t*, int32_t*)>("NuvroEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)",
                                                                 [](int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY) {
                                                                     // Display 1 lies to the right of a 1000-pixel-wide main display.
                                                                     const int32_t display = x >= 1000 ? 1 + (x - 1000) / 800 : 0;
                                                                     *relativeX = display == 0 ? x : (x - 1000) % 800;
                                                                     *relativeY = y;
                                                                     return display;
                                                                 })
            .Static();
        fakes->Add<void(System::IntPtr, int32_t*, int32_t*)>("NuvroEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
                                                            [this](System::IntPtr, int32_t* width, int32_t* height) {
                                                                *width = renderingWidth;
                                                                *height = renderingHeight;
                                                            })
            .Static();
        fakes->Add<void(System::IntPtr, int32_t*, int32_t*)>("NuvroEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
                                                            [this](System::IntPtr, int32_t* width, int32_t* height) {
                                                                *width = renderingWidth;
                                                                *height = systemHeight;
                                                            })
            .Static();
        fakes->Add<void(Vector3f*)>("NuvroEngine.Input::get_mousePosition_Injected(NuvroEngine.Vector3&)", [this](Vector3f* position) {
                 // The engine's vector has the script vector's layout.
                 float* out = reinterpret_cast<float*>(position);
                 out[0] = mouse.x;
                 out[1] = mouse.y;
                 out[2] = 0;
             })
            .Static();
        UseDisplays(2);
        eventData = ScriptRuntime::New<PointerEventData>(Ref<EventSystem>());
    }
    void TearDown() override
    {
        eventData = nullptr;
        fakes.reset();
        ScriptRuntime::Shutdown();
    }
    static void UseDisplays(int32_t count)
    {
        Ref<ScriptRuntime::Array<System::IntPtr>> handles = ScriptRuntime::NewArray<System::IntPtr>(count);
        for (int32_t i = 0; i < count; ++i)
            (*handles)[i] = System::IntPtr{reinterpret_cast<void*>(static_cast<uintptr_t>(0x10 + i))};
        NuvroEngine::Display::RecreateDisplayList(handles);
    }
    void Press(int32_t display, NuvroEngine::Vector2 position)
    {
        RaycastResult press = eventData->pointerPressRaycast();
        press.displayIndex = display;
        eventData->set_pointerPressRaycast(press);
        eventData->set_position(position);
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    Ref<PointerEventData> eventData;
    int32_t renderingWidth = 1000;
    int32_t renderingHeight = 600;
    int32_t systemHeight = 600;
    NuvroEngine::Vector2 mouse{0, 0};
};

TEST_F(MultiDisplayPointerTest, DragsGetPositionsOnlyOnTheDisplayThePressWasMadeOn)
{
    struct Case
    {
        int32_t pressDisplay;
        NuvroEngine::Vector2 pointer;
        bool found;
        NuvroEngine::Vector2 expected;
    };
    const Case cases[] = {
        {0, {250.5f, 40.25f}, true, {250.5f, 40.25f}}, // the main display passes the event's own position through
        {1, {1300, 80}, true, {300, 80}},              // display-relative on the secondary display
        {1, {200, 80}, false, {-1, -1}},               // the pointer is back on the main display
        {0, {1300, 80}, false, {-1, -1}},              // a main-display drag over the secondary display
        {2, {1300, 80}, false, {-1, -1}},              // a press display the engine does not report
        {-1, {200, 80}, false, {-1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pressDisplay);
        Press(c.pressDisplay, c.pointer);
        NuvroEngine::Vector2 position{-1, -1};
        EXPECT_EQ(MultiDisplayPointer::TryGetDragPosition(*eventData.Get(), &position), c.found);
        EXPECT_EQ(position.x, c.expected.x);
        EXPECT_EQ(position.y, c.expected.y);
    }
}

TEST_F(MultiDisplayPointerTest, AnInputDisplayIndexBeyondTheReportedDisplaysGivesNoPosition)
{
    // The engine names a display index the list does not hold, on both sides of the comparison.
    UseDisplays(3);
    Press(2, {1900, 10});
    NuvroEngine::Vector2 position{-1, -1};
    EXPECT_TRUE(MultiDisplayPointer::TryGetDragPosition(*eventData.Get(), &position));
    UseDisplays(2);
    EXPECT_FALSE(MultiDisplayPointer::TryGetDragPosition(*eventData.Get(), &position));
    EXPECT_EQ(position.x, 100);
}

TEST_F(MultiDisplayPointerTest, TheMainDisplayMouseIsShiftedOnlyOutsideALowerRenderedArea)
{
    struct Case
    {
        int32_t systemHeight;
        NuvroEngine::Vector2 mouse;
        NuvroEngine::Vector2 expected;
    };
    const Case cases[] = {
        {600, {-5, 700}, {-5, 700}},    // equal heights pass everything through
        {800, {500, 300}, {500, 300}},  // inside the rendered area
        {800, {1000, 600}, {1000, 600}}, // on its far edges, still inside
        {800, {500, 650}, {500, 850}},  // above it
        {800, {500, -1}, {500, 199}},   // below it
        {800, {1001, 10}, {1001, 210}}, // right of it
        {800, {-0.5f, 10}, {-0.5f, 210}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mouse.y);
        systemHeight = c.systemHeight;
        mouse = c.mouse;
        const NuvroEngine::Vector2 mapped = MultiDisplayPointer::MainDisplayMousePosition();
        EXPECT_EQ(mapped.x, c.expected.x);
        EXPECT_EQ(mapped.y, c.expected.y);
    }
}
} // namespace
} // namespace NuvroEngine::UI
