// The rich-text package's assets: the default font asset, a dynamic one that renders its
// glyphs on demand from the face of the bundle's built-in default font into an atlas of
// its own, drawn with the package's distance-field shader, and the settings resource
// naming it as the primary font, which every text without a font of its own draws with.

#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
constexpr const char* kFontAssetPath = "Fonts/Default Font";
constexpr const char* kFontFacePath = "Fonts/Default Font Face";
constexpr const char* kAtlasPath = "Fonts/Default Font Atlas";
constexpr const char* kMaterialPath = "Fonts/Default Font Material";
constexpr const char* kDistanceFieldShader = "RichText/Distance Field";
// The font asset's defaults for a dynamic distance-field font.
constexpr int32_t kSamplingPointSize = 90;
constexpr int32_t kAtlasPadding = 9;
constexpr int32_t kRenderMode = 4165;
constexpr int32_t kAtlasSide = 1024;
} // namespace

void WriteRichTextContent(GameContentWriter& writer)
{
    using ScriptRuntime::Ref;
    Ref<NuvroEngine::Font> face = writer.NewDefaultFaceFont(kFontFacePath);
    Ref<NuvroEngine::Texture2D> atlas = writer.NewGlyphAtlas(kAtlasPath);
    Ref<NuvroEngine::Material> material = writer.NewMaterial(kMaterialPath, kDistanceFieldShader, {GameContentWriter::MaterialProperty::Texture("_MainTex", atlas)});
    Ref<RichText::RichFontAsset> font = writer.NewAsset<RichText::RichFontAsset>(kFontAssetPath);
    Ref<RichText::RichTextSettings> settings = writer.NewAsset<RichText::RichTextSettings>(RichText::RichTextSettings::kResourcePath);
    if (face == nullptr || atlas == nullptr || material == nullptr || font == nullptr || settings == nullptr)
        return;
    font->InitializeAtlas(face, atlas, material, kSamplingPointSize, kAtlasPadding, kRenderMode, kAtlasSide, kAtlasSide, RichText::kAtlasDynamic);
    if (font->faceInfo().m_PointSize <= 0)
        return writer.Fail("the default font asset " + std::string(kFontAssetPath) + " finds no face in its font");
    for (ScriptRuntime::Object* dependency : {static_cast<ScriptRuntime::Object*>(face.Get()), static_cast<ScriptRuntime::Object*>(atlas.Get()),
                                              static_cast<ScriptRuntime::Object*>(material.Get())})
        writer.LoadFirst(font.Get(), dependency);
    settings->m_primaryFontAsset = font;
    writer.LoadFirst(settings.Get(), font.Get());
}
