#pragma once
// Grab pass textures: the process-wide default grab texture and the frame's named grab
// textures, and the per-render-loop map of prepared grabs. Main thread only.

#include <cstdint>
#include <map>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class RenderTexture;
class ShaderPropertySheet;
struct ShaderPassContext;
struct CurrentCameraInfo;
struct RenderSurfaceBase;
struct RenderTextureDesc;

// One prepared grab of a render loop.
struct GrabPassRecord
{
    std::unique_ptr<ShaderPropertySheet> sheet;  // holds the texture under the name
    RenderTexture* texture = nullptr;
    RenderSurfaceBase* surface = nullptr;       // the resolve surface of anti-aliased textures
    int32_t width = 0, height = 0;
    RenderTextureFormat colorFormat = 0;
    RectInt rect;
    uint8_t state = 0;  // bit 0: default name; bit 1: the pixels were copied

    GrabPassRecord();
    ~GrabPassRecord();
    GrabPassRecord(GrabPassRecord&&) noexcept;
    GrabPassRecord& operator=(GrabPassRecord&&) noexcept;
};

class GrabPassMap
{
public:
    GrabPassRecord* Find(int32_t name);
    GrabPassRecord& Insert(int32_t name, GrabPassRecord&& record);
    // Destroys every record with its sheet.
    void Clear() { m_Records.clear(); }
    size_t GetCount() const { return m_Records.size(); }

private:
    std::map<int32_t, GrabPassRecord> m_Records;
};

namespace GrabPass
{
inline constexpr uint32_t kGrabFlagsDefault = 130;
inline constexpr uint32_t kGrabFlagDynamicScale = 1024;
inline constexpr uint32_t kGrabFlagNotHDR = 4;

// Interns "_GrabTexture" and empties the grab state.
void Initialize();
int32_t GetDefaultTextureName();

// The descriptor of a grab of the current target: the active render texture's, or the
// camera's pixel-rectangle size and render format; no depth; flag word 130, 1024 more
// for a dynamically scaled source, 4 more unless the format is the default HDR one.
RenderTextureDesc BuildGrabDescriptor(const CurrentCameraInfo& camera, RectInt& outRect);

// Grabs the current target under the name. The default name returns the previous
// default texture to the pool and takes a new one; a name grabbed already this frame
// returns that texture and sets alreadyGrabbed. Null without a pool or texture.
RenderTexture* GrabCurrentTarget(const CurrentCameraInfo& camera, int32_t name, bool isDefaultName, bool copyPixels, bool& alreadyGrabbed);
// Pass application without a grab map: grabs now (nothing without a camera) and sets the
// texture on the context's sheet. -1 names the default texture.
void Apply(int32_t textureName, ShaderPassContext& context);
// Pass application with a render loop's map: copies the pixels into the prepared record
// (once for a named texture) and sets its texture on the context's sheet.
void ApplyFromMap(int32_t textureName, ShaderPassContext& context, GrabPassMap& map);
// Makes the map hold a record for the pass's texture name; false when it cannot.
bool Prepare(GrabPassMap& map, int32_t textureName, const CurrentCameraInfo& camera, ShaderPassContext& globalContext);
// Returns the default and the named grab textures to the pool; the frame list empties.
void ReleaseFrameTextures();
// The frame's named grab textures (tests).
size_t GetFrameTextureCount();
}

// Sets the texture on the sheet under the name with scale (1, 1) and offset (0, 0).
void SetRenderTextureAsProperty(RenderTexture& texture, ShaderPropertySheet& sheet, int32_t name);
