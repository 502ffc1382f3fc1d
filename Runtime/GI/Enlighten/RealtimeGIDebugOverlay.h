#pragma once
// A debug aid of the realtime GI front end: after a camera has rendered it can show, for
// one selected renderer or terrain, a GI texture of that object's system (built by the
// runtime manager, rebuilt only when the texture's key changes), and it can step through
// every such object on a timer. Nothing in the engine sets its selection or its timer:
// with its defaults it draws nothing. One instance while the GI module runs.

#include <cstdint>
#include <vector>

#include "Runtime/Utilities/Hash128.h"

class EnlightenRuntimeManager;
class EnlightenSceneMapping;
class Object;
class Texture2D;

class RealtimeGIDebugOverlay
{
public:
    struct Candidate
    {
        Object* object = nullptr;
        Hash128 systemHash;
    };
    // Draws the texture for the target (the wire box and the overlay); none is set until
    // the debug views are installed.
    typedef void (*DrawFunction)(Texture2D& texture, Object& target, int32_t textureType);
    typedef double (*ClockFunction)();
    typedef bool (*PlayingFunction)();

    static void Create();
    static void Destroy();
    static bool Exists() { return s_Instance != nullptr; }
    static RealtimeGIDebugOverlay* Get() { return s_Instance; }

    ~RealtimeGIDebugOverlay();

    // After a camera rendered: with the running module's manager, or the one given.
    void RenderForCamera();
    void RenderForCamera(EnlightenRuntimeManager* manager);
    void AdvanceSelection(EnlightenRuntimeManager& manager, int32_t steps);
    void RefreshTexture(EnlightenRuntimeManager& manager);
    static std::vector<Candidate> BuildCandidateList(const EnlightenSceneMapping& mapping);

    int32_t m_Target = 0;
    int32_t m_TextureType = 3;
    Hash128 m_SystemHash;
    Hash128 m_TextureKey;
    // The texture is held by pointer and instance ID: objects can be destroyed under it
    // (at shutdown, all are), and only a texture the ID still resolves to is used or freed.
    Texture2D* m_Texture = nullptr;
    int32_t m_TextureID = 0;
    int32_t m_FilterMode = 0;
    uint8_t m_Cycle = 0;
    uint8_t m_Hold = 0;
    int32_t m_Index = 0;
    float m_Interval = 2.0f;
    double m_NextStepTime = 0.0;

    DrawFunction m_Draw = nullptr;
    ClockFunction m_Clock = nullptr;
    PlayingFunction m_IsPlaying = nullptr;

private:
    // The held texture when it still exists; forgets it (and its key) when it does not.
    Texture2D* LiveTexture();

    static RealtimeGIDebugOverlay* s_Instance;
};
