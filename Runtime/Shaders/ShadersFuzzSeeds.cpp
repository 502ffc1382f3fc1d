/*
 * Builds two property sheets, one filled and one empty, and stores their flat form as seeds for
 * the fuzz target named below. The public function passes the root folder on to the helper that
 * does the work.
 */
#include "Runtime/Shaders/ShadersFuzzSeeds.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TextureProperty.h"

namespace
{
void WritePropertySheetSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Shaders", "ShaderPropertySheetFlatFuzz");
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetFloat(GetPropertyNameID("_Cutoff"), 0.5f);
    sheet.SetVector(GetPropertyNameID("_Color"), Vector4f(1, 0.5f, 0.25f, 1));
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    sheet.SetMatrix(GetPropertyNameID("_Matrix"), matrix);
    // A null texture still exercises the texture setter without needing a real one.
    sheet.SetTexture(TexturePropertyName(GetPropertyNameID("_MainTex")), nullptr);
    sheet.SetBuffer(GetPropertyNameID("_Buffer"), 7);
    sheet.SetFlag(1);
    sheet.ComputeHash();
    FuzzSeedBytes flat(sheet.GetFlatSize());
    // WriteFlat gets a buffer of 32-bit words, so the byte size is rounded up: 10 bytes need 3
    // words. Only the exact byte count is copied back.
    std::vector<uint32_t> aligned((flat.size() + 3) / 4);
    sheet.WriteFlat(aligned.data());
    std::memcpy(flat.data(), aligned.data(), flat.size());
    seeds.Add("sheet", flat);
    ShaderPropertySheet empty(kMemShader);
    FuzzSeedBytes none(empty.GetFlatSize());
    // The extra word keeps the vector non-empty, so data() is usable even for a flat size of 0.
    std::vector<uint32_t> emptyAligned((none.size() + 3) / 4 + 1);
    empty.WriteFlat(emptyAligned.data());
    std::memcpy(none.data(), emptyAligned.data(), none.size());
    seeds.Add("empty", none);
}
}  // namespace

void WriteShadersFuzzSeeds(const std::filesystem::path& root)
{
    WritePropertySheetSeeds(root);
}
