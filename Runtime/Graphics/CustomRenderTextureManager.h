#pragma once
// Schedules and renders every custom render texture: a render texture whose contents a
// material produces over update zones, initialised from a colour, a texture or a
// material, and updated every frame, on request or once. The per-frame pass (the player
// loop's "PostLateUpdate/UpdateCustomRenderTextures") initialises and updates the
// textures in their lists; double-buffered textures draw into their second buffer.
//
// The texture class itself and the drawing belong to the render-texture and material
// layers; the manager reaches them through CustomRenderTextureTarget and
// CustomRenderTextureRenderer. Main thread only.

#include <cstdint>
#include <vector>

// One update zone: centre and size (x, y, z), rotation, swap flag, pass (-1: the
// texture's pass).
struct CustomRenderTextureZone
{
    float centerX, centerY, centerZ;
    float sizeX, sizeY, sizeZ;
    float rotation;
    int32_t swap;
    int32_t pass;
};

// What the manager reads of a custom render texture, and the two counters it keeps on it.
class CustomRenderTextureTarget
{
public:
    enum Dimension
    {
        k2D = 2,
        k3D = 3,
        kCube = 4,
    };
    virtual ~CustomRenderTextureTarget() = default;
    virtual const char* GetName() const = 0;
    // Modes: 0 once, 1 every frame, 2 only on request.
    virtual int GetInitializationMode() const = 0;
    virtual int GetUpdateMode() const = 0;
    virtual float GetUpdatePeriod() const = 0;
    virtual bool IsZoneSpacePixels() const = 0;
    virtual bool IsDoubleBuffered() const = 0;
    virtual int GetDimension() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetDepth() const = 0;
    virtual uint32_t GetCubemapFaceMask() const = 0;
    virtual const std::vector<CustomRenderTextureZone>& GetUpdateZones() const = 0;
    // Material checks: the material resolves; it (or the initialisation material) has a
    // grab pass, which custom render textures cannot run.
    virtual bool HasMaterial() const = 0;
    virtual const char* GetMaterialName() const = 0;
    virtual bool MaterialUsesGrabPass() const = 0;
    virtual bool HasInitializationMaterial() const = 0;
    virtual const char* GetInitializationMaterialName() const = 0;
    virtual bool InitializationMaterialUsesGrabPass() const = 0;
    // Re-resolves materials, dependencies and the initialisation texture.
    virtual void RefreshResources() {}
    // The frame's own refresh (GPU resources, zone arrays, second buffer); true when a
    // material's content changed since it was last resolved.
    virtual bool RefreshForFrame() { return false; }
    // Whether the texture reads the other one (through its materials or its
    // initialisation texture), which must then be updated first.
    virtual bool DependsOn(const CustomRenderTextureTarget& /*other*/) const { return false; }

    float elapsedSinceUpdate = 0.0f;
    int32_t updateCount = 0;
};

// The device side: target binding, initialisation and update drawing.
class CustomRenderTextureRenderer
{
public:
    virtual ~CustomRenderTextureRenderer() = default;
    // An opaque handle of the colour target bound now, and binding it back.
    virtual void* GetActiveTarget() = 0;
    virtual void RestoreTarget(void* target) = 0;
    // Binds the texture (its second buffer when secondBuffer) at mip 0, cube face (or -1)
    // and depth slice.
    virtual void BindTarget(CustomRenderTextureTarget& texture, bool secondBuffer, int cubeFace, int depthSlice) = 0;
    // Initialises face or slice i: the initialisation material, else a blit of the
    // initialisation texture, else a clear with the initialisation colour.
    virtual void Initialize(CustomRenderTextureTarget& texture, int index) = 0;
    // Copies the second buffer into the texture.
    virtual void CopySecondBuffer(CustomRenderTextureTarget& texture) = 0;
    // Renders one update of face or slice i with the texture's material and zones.
    virtual void RenderUpdate(CustomRenderTextureTarget& texture, int index) = 0;
    // The material side. Whether the texture's material can be drawn (its shader is
    // supported and parsed); a texture whose material cannot is not registered.
    virtual bool IsMaterialUsable(CustomRenderTextureTarget& /*texture*/) { return true; }
    // Gives the material's zone arrays their greatest size before the first update.
    virtual void PrepareMaterial(CustomRenderTextureTarget& /*texture*/) {}
    // Makes the blit material and the depth state the drawing uses.
    virtual void CreateResources() {}
};

class CustomRenderTextureManager
{
public:
    explicit CustomRenderTextureManager(CustomRenderTextureRenderer& renderer) : m_Renderer(renderer) {}

    void Register(CustomRenderTextureTarget& texture);
    void Unregister(CustomRenderTextureTarget& texture);
    void OnTextureModesChanged(CustomRenderTextureTarget& texture);
    void RequestUpdate(CustomRenderTextureTarget& texture, int count);
    void RequestInitialize(CustomRenderTextureTarget& texture);
    // When the texture's material resolves, the renderer sizes its zone arrays.
    void PrepareMaterial(CustomRenderTextureTarget& texture);
    // The per-frame pass; a second call in the same frame does nothing unless forced.
    void UpdateAll(int frame, float deltaTime, bool force);
    // The graphics-initialisation hook: the drawing resources are made, and every
    // registered texture has its material prepared and is initialised and updated once
    // more.
    void OnGraphicsInitialized();

    // The faces (cube) or slices (3D, clipped to the depth) an update covers; one index,
    // 0, for other textures.
    static std::vector<int> GetUpdateIndices(const CustomRenderTextureTarget& texture);
    // Orders the list so that every texture comes after the ones it depends on; the
    // order is otherwise kept, and textures depending on each other keep theirs.
    static void SortByDependency(std::vector<CustomRenderTextureTarget*>& list);

    size_t GetRegisteredCount() const { return m_Registered.size(); }
    size_t GetPendingRequestCount() const { return m_UpdateRequests.size(); }
    bool IsRegistered(const CustomRenderTextureTarget& texture) const { return Contains(m_Registered, &texture); }

private:
    typedef std::vector<CustomRenderTextureTarget*> List;
    void InitializeList(const List& list);
    void UpdateList(const List& list);
    static void RemoveFirst(List& list, CustomRenderTextureTarget* texture);
    static void AddOnce(List& list, CustomRenderTextureTarget* texture);
    static bool Contains(const List& list, const CustomRenderTextureTarget* texture);

    CustomRenderTextureRenderer& m_Renderer;
    List m_Registered;
    List m_InitializeOnce;
    List m_InitializeEveryFrame;
    List m_UpdateEveryFrame;
    List m_UpdateRequests;
    List m_Pending[2];
    int m_ReceivingPending = 0;
    int m_LastFrame = -1;
    bool m_SortNeeded = false;
    bool m_ResourcesCreated = false;
};

// The process's manager, installed by the module that draws custom render textures; null
// without one.
CustomRenderTextureManager* GetCustomRenderTextureManager();
void SetCustomRenderTextureManager(CustomRenderTextureManager* manager);
