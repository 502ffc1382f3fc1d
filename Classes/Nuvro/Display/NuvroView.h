#pragma once
// The shell's main view and its base, the rendering view. A rendering view carries the
// layer the engine renders into, of the class chosen once from the rendering API. The
// main view covers the main screen, keeps its size in points, the content orientation and
// the safe area current, and decides when the main display's surface must be rebuilt.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Classes/Nuvro/Display/DisplayManager.h"
#include "Platform/UIKit/UITouch.h"

class CAEAGLLayer;
class CAMetalLayer;

enum RenderingLayerClass
{
    kRenderingLayerNone,
    kRenderingLayerEAGL,
    kRenderingLayerMetal,
};

struct UIEdgeInsets
{
    float top = 0.0f, left = 0.0f, bottom = 0.0f, right = 0.0f;
};

class NuvroRenderingView : public UIView
{
public:
    explicit NuvroRenderingView(CGRect frame);
    ~NuvroRenderingView();

    // Installs the layer class for the API: OpenGL ES 2 and 3 an OpenGL ES layer, Metal a
    // Metal layer; any other API none (no view can render then).
    static void InitializeForAPI(int32_t api);
    static RenderingLayerClass layerClass();

    float contentScaleFactor() const { return m_ContentScale; }
    void setContentScaleFactor(float scale) { m_ContentScale = scale; }
    // The OpenGL ES layer, its bounds and scale those of the view; null for another class.
    CAEAGLLayer* eaglLayer();
    // The Metal layer; null for another class.
    CAMetalLayer* metalLayer();
    UIEdgeInsets safeAreaInsets() const { return m_SafeAreaInsets; }
    void setSafeAreaInsets(UIEdgeInsets insets) { m_SafeAreaInsets = insets; }
    bool isExclusiveTouch() const { return m_ExclusiveTouch; }
    void setExclusiveTouch(bool exclusive) { m_ExclusiveTouch = exclusive; }
    bool isAccessibilityElement() const { return m_AccessibilityElement; }
    void setIsAccessibilityElement(bool element) { m_AccessibilityElement = element; }
    // UIAccessibilityTraitAllowsDirectInteraction is 1 << 13.
    uint64_t accessibilityTraits() const { return m_AccessibilityTraits; }
    void setAccessibilityTraits(uint64_t traits) { m_AccessibilityTraits = traits; }

private:
    float m_ContentScale = 1.0f;
    UIEdgeInsets m_SafeAreaInsets;
    bool m_ExclusiveTouch = false;
    bool m_AccessibilityElement = false;
    uint64_t m_AccessibilityTraits = 0;
    std::unique_ptr<CAEAGLLayer> m_EAGLLayer;
    std::unique_ptr<CAMetalLayer> m_MetalLayer;
};

inline constexpr uint64_t UIAccessibilityTraitAllowsDirectInteraction = 1ull << 13;

// What the main view needs of the controller to run the frames of a rebuild; the
// controller installs it.
struct NuvroViewFrameHooks
{
    bool (*gameInterfaceShown)() = nullptr;
    bool (*playerPaused)() = nullptr;
    // One frame through the frame driver's one-frame step.
    void (*runOneFrame)() = nullptr;
    // The flag the controller's present callback checks.
    void (*setPresentSuppressed)(bool suppressed) = nullptr;
};
void SetNuvroViewFrameHooks(const NuvroViewFrameHooks& hooks);

class NuvroView : public NuvroRenderingView
{
public:
    NuvroView(CGRect frame, double scale);
    explicit NuvroView(CGRect frame) : NuvroView(frame, 1.0) {}
    // The main screen's bounds at its scale factor, with the device's safe-area insets.
    static std::unique_ptr<NuvroView> initFromMainScreen();

    void onUpdateSurfaceSize(CGSizeD size);
    void layoutSubviews() override;
    void safeAreaInsetsDidChange() { UpdateSafeArea(); }
    void recreateRenderingSurfaceIfNeeded();
    void recreateRenderingSurface();
    void recreateGLESSurfaceIfNeeded() { recreateRenderingSurfaceIfNeeded(); }
    void recreateGLESSurface() { recreateRenderingSurface(); }
    int32_t contentOrientation() const { return m_CurOrientation; }
    // The content turns with the interface (interface numbering, normalised): to the new
    // orientation when it had none, else by the same rotation as the interface turns.
    void willRotateToOrientation(int32_t to, int32_t from);
    // The rotation is over: the surface is rebuilt when the new layout needs it.
    void didRotate();

    // Subviews that answer onNuvroUpdateViewLayout hear of every layout.
    void addLayoutObserver(std::function<void()> onNuvroUpdateViewLayout) { m_LayoutObservers.push_back(std::move(onNuvroUpdateViewLayout)); }
    bool shouldRecreateView() const { return m_ShouldRecreateView; }
    void setViewIsRotating(bool rotating) { m_ViewIsRotating = rotating; }
    CGSizeD surfaceSize() const { return m_SurfaceSize; }

private:
    void UpdateSafeArea();

    int32_t m_CurOrientation = 0;
    bool m_ShouldRecreateView = false;
    bool m_ViewIsRotating = false;
    CGSizeD m_SurfaceSize;
    std::vector<std::function<void()>> m_LayoutObservers;
};

// The safe area of a view in pixels with the origin at the bottom left: x, y, width,
// height, each truncated.
void ComputeSafeArea(const NuvroRenderingView& view, float out[4]);
