#pragma once
// The scene-wide renderer of registered draw items: after each camera that may show them
// renders (its game object hidden and kept out of saves), every submesh of each item's mesh
// is drawn with the matching material at the item's transform.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"
#include "ScriptApi/MeshBuilding/Helpers/SingletonBehaviour.h"
#include "ScriptApi/MeshBuilding/Picking/ImmediateMeshItem.h"

namespace Nuvro::MeshBuilding
{
class ImmediateMeshRenderer final : public SingletonBehaviour<ImmediateMeshRenderer>
{
public:
    // The hide flags a camera's game object needs all of: hidden, not saved, not editable.
    static constexpr int32_t kCameraFlagsMask = 13;
    // A camera of this name is never drawn into.
    static constexpr const char* kSkippedCameraName = "PreRenderCamera";

    void ctor();
    // The renderer is made on first use. Add: true when the item was not there yet.
    static bool Add(const ImmediateMeshItem::ItemRef& item);
    static bool Remove(const ImmediateMeshItem::ItemRef& item);
    static int32_t Clamp(int32_t value, int32_t min, int32_t max) { return value < min ? min : value > max ? max : value; }
    // Whether a camera with these hide flags and this name is drawn into.
    bool ShowsTo(int32_t cameraHideFlags, const std::string& cameraName) const;

    void OnRenderObject();
    // Draws every item now: submeshes past the material array reuse its last material, a
    // material whose pass cannot be set skips its submesh, no transform draws at the origin.
    void DrawItems();
    // Destroys every registered item (and so its mesh).
    void OnDestroy();

    const ListRef<ImmediateMeshItem::ItemRef>& items() const { return m_Items; }

    int32_t cameraFlagsMask;
    ListRef<ImmediateMeshItem::ItemRef> m_Items;
};
} // namespace Nuvro::MeshBuilding
