/*
 * Keeps the registered implementation of each engine module in a file-local pointer, which a
 * setter overwrites and, for most of them, a getter hands back unchecked. Nothing here creates,
 * deletes or counts references to an implementation, so its lifetime stays with whoever registers
 * it. The pointers are plain variables without locking, so registration has to be ordered against
 * reads on other threads by the callers. Analytics is the exception in use: its pointer is reached
 * only through a forwarding call that handles null itself.
 */
#include "Runtime/Interfaces/ModuleInterfaces.h"

// One pointer per interface, null until its module registers.
namespace
{
// Constant-initialised, so a setter that runs from another file's static constructor is not undone
// later by this file's start-up.
IPhysics* s_IPhysics = nullptr;
IPhysics2D* s_IPhysics2D = nullptr;
IRaycast* s_IRaycast = nullptr;
IVehicles* s_IVehicles = nullptr;
ICloth* s_ICloth = nullptr;
ITerrainPhysics* s_ITerrainPhysics = nullptr;
IAnimation* s_IAnimation = nullptr;
IAnimationStateNetworkProvider* s_IAnimationStateNetworkProvider = nullptr;
IParticleSystem* s_IParticleSystem = nullptr;
ITerrainManager* s_ITerrainManager = nullptr;
IWind* s_IWind = nullptr;
TextRendering::ITextRendering* s_ITextRendering = nullptr;
IIMGUI* s_IIMGUI = nullptr;
IUmbra* s_IUmbra = nullptr;
ICaptureScreenshot* s_ICaptureScreenshot = nullptr;
IAudio* s_IAudio = nullptr;
IInput* s_IInput = nullptr;
IAssetBundle* s_IAssetBundle = nullptr;
IEnlighten* s_IEnlighten = nullptr;
IVRDevice* s_IVRDevice = nullptr;
IAnalytics* s_IAnalytics = nullptr;
INetwork* s_INetwork = nullptr;
IUISystem* s_IUISystem = nullptr;
IVideo* s_IVideo = nullptr;
RenderManager* s_RenderManager = nullptr;
} // namespace

IPhysics* GetPhysicsModuleInterface()
{
    return s_IPhysics;
}

// The last call wins and the previous pointer is simply dropped. Null has to be stored before the
// implementation is destroyed, or the getter keeps returning a dangling pointer.
void SetIPhysics(IPhysics* module)
{
    s_IPhysics = module;
}

// Returns the module interface despite the name; the PhysicsManager2D object comes from its
// GetManager2D, which is null by default.
IPhysics2D* GetPhysicsManager2D()
{
    return s_IPhysics2D;
}

void SetIPhysics2D(IPhysics2D* module)
{
    s_IPhysics2D = module;
}

IRaycast* GetRaycastInterface()
{
    return s_IRaycast;
}

void SetIRaycast(IRaycast* module)
{
    s_IRaycast = module;
}

IVehicles* GetVehiclesManager()
{
    return s_IVehicles;
}

void SetIVehicles(IVehicles* module)
{
    s_IVehicles = module;
}

ICloth* GetICloth()
{
    return s_ICloth;
}

void SetICloth(ICloth* module)
{
    s_ICloth = module;
}

ITerrainPhysics* GetITerrainPhysics()
{
    return s_ITerrainPhysics;
}

void SetITerrainPhysics(ITerrainPhysics* module)
{
    s_ITerrainPhysics = module;
}

IAnimation* GetAnimationInterface()
{
    return s_IAnimation;
}

void SetIAnimation(IAnimation* module)
{
    s_IAnimation = module;
}

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider()
{
    return s_IAnimationStateNetworkProvider;
}

void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module)
{
    s_IAnimationStateNetworkProvider = module;
}

IParticleSystem* GetIParticleSystem()
{
    return s_IParticleSystem;
}

void SetIParticleSystem(IParticleSystem* module)
{
    s_IParticleSystem = module;
}

ITerrainManager* GetITerrainManager()
{
    return s_ITerrainManager;
}

void SetITerrainManager(ITerrainManager* module)
{
    s_ITerrainManager = module;
}

IWind* GetWindManager()
{
    return s_IWind;
}

void SetIWind(IWind* module)
{
    s_IWind = module;
}

TextRendering::ITextRendering* GetITextRendering()
{
    return s_ITextRendering;
}

void SetITextRendering(TextRendering::ITextRendering* module)
{
    s_ITextRendering = module;
}

IIMGUI* GetIIMGUI()
{
    return s_IIMGUI;
}

void SetIIMGUI(IIMGUI* module)
{
    s_IIMGUI = module;
}

IUmbra* GetIUmbra()
{
    return s_IUmbra;
}

void SetIUmbra(IUmbra* module)
{
    s_IUmbra = module;
}

ICaptureScreenshot* GetICaptureScreenshot()
{
    return s_ICaptureScreenshot;
}

void SetICaptureScreenshot(ICaptureScreenshot* module)
{
    s_ICaptureScreenshot = module;
}

IAudio* GetIAudio()
{
    return s_IAudio;
}

void SetIAudio(IAudio* module)
{
    s_IAudio = module;
}

// IInput is only forward-declared by the included header; calling through the result also needs
// InputModuleInterface.h.
IInput* GetIInput()
{
    return s_IInput;
}

void SetIInput(IInput* module)
{
    s_IInput = module;
}

IAssetBundle* GetIAssetBundle()
{
    return s_IAssetBundle;
}

void SetIAssetBundle(IAssetBundle* module)
{
    s_IAssetBundle = module;
}

IEnlighten* GetIEnlighten()
{
    return s_IEnlighten;
}

void SetIEnlighten(IEnlighten* module)
{
    s_IEnlighten = module;
}

// A non-null device may still give no-device answers, since operations it does not override keep
// their defaults.
IVRDevice* GetIVRDevice()
{
    return s_IVRDevice;
}

void SetIVRDevice(IVRDevice* module)
{
    s_IVRDevice = module;
}

// There is no matching getter; AnalyticsForward is the way to this pointer.
void SetIAnalytics(IAnalytics* module)
{
    s_IAnalytics = module;
}

void SetINetwork(INetwork* module)
{
    s_INetwork = module;
}

void SetIUISystem(IUISystem* module)
{
    s_IUISystem = module;
}

void SetIVideo(IVideo* module)
{
    s_IVideo = module;
}

// Holds a concrete manager, not a module interface, yet follows the same null rule.
RenderManager* GetRenderManager()
{
    return s_RenderManager;
}

void SetRenderManager(RenderManager* module)
{
    s_RenderManager = module;
}

int AnalyticsForward(const char* eventName, const void* parameters)
{
    // ForwardEvent also answers 0 for an event it took, so callers cannot tell that from a missing
    // module.
    return s_IAnalytics != nullptr ? s_IAnalytics->ForwardEvent(eventName, parameters) : 0;
}
