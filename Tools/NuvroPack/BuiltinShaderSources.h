#pragma once
// The program texts of the engine's own shaders that the tool packs into "nuvro default
// resources" for OpenGL ES 3: the error shader, which draws whatever it is given in
// magenta, and the clear shader, which fills the quad the clear draws through the
// device's matrices with its vertex colour; and the GUI texture shader the start-up splash
// draws with, "_MainTex" times the vertex colour.

#include <string>
#include <vector>


const std::string& GetErrorShaderSource();
const std::string& GetClearShaderSource();
const std::string& GetGUITextureShaderSource();
// The text shader of the built-in font: the vertex colour times "_Color", its alpha times
// the glyph coverage of the font's one-channel atlas ("_MainTex").
const std::string& GetTextShaderSource();

// A program of a built-in shader written for a set of keywords (each defined after the
// version line): its whole text.
struct BuiltinProgramVariant
{
    std::vector<std::string> keywords;
    std::string text;
};

// The built-in lit shader ("Standard"): its main directional light's pass in a variant
// without shadows and one for each way the forward loop hands it the light's shadow
// (the light's own depth map, hard or soft, or the screen-space mask); its pass for each
// further light, with a variant for spot lights that keeps their light inside the cone,
// and variants for the shadows of spot lights (SHADOWS_DEPTH) and point lights
// (SHADOWS_CUBE), hard or soft;
// its shadow caster's pass, depth only or a point light's distance (SHADOWS_CUBE).
std::vector<BuiltinProgramVariant> GetStandardForwardBasePrograms();
std::vector<BuiltinProgramVariant> GetStandardForwardAddPrograms();
// Its meta pass, which the realtime GI draws a system's albedo and emission with: each
// vertex placed at its lightmap UVs in the system's atlas (the baked ones, texture
// coordinate 1, when "nuvro_MetaVertexControl" x is set, else the realtime ones,
// texture coordinate 2, each through its scale-offset), coloured with the surface's
// albedo ("_Color" times "_MainTex"), raised to "nuvro_OneOverOutputBoost" and kept
// below "nuvro_MaxOutputValue", when "nuvro_MetaFragmentControl" x asks for albedo;
// the lit shader emits nothing, so the emission asked for by its y is black.
const std::string& GetStandardMetaProgram();
// Its deferred pass: the surface into the four G-buffer targets (its specular colour
// "_SpecColor" into the second), with the ambient light as the light buffer's start (as
// 2^-light for LDR, linear with "NUVRO_HDR_ON").
std::vector<BuiltinProgramVariant> GetStandardDeferredPrograms();
// Its light pre-pass passes: the base pass writes the normal packed into 0..1 to the
// normals buffer; the final pass lights the albedo with the ambient light and the light
// buffer ("_LightBuffer", 2^-light for LDR, linear with "NUVRO_HDR_ON").
std::string GetStandardPrePassBaseProgram();
std::vector<BuiltinProgramVariant> GetStandardPrePassFinalPrograms();

// The deferred shading shader ("Hidden/Internal-DeferredShading"): pass 0 lights the
// G-buffer pixels with one light, a variant per light type keyword and way its shadows
// come (the sun's screen-space mask, a spot light's depth map, a point light's distance
// cube, hard or soft), each also for "NUVRO_HDR_ON"; pass 1 decodes an LDR light buffer
// ("_LightBuffer") into the target.
std::vector<BuiltinProgramVariant> GetDeferredLightPrograms();
std::string GetDeferredFinalProgram();
// The light pre-pass's light shader ("Hidden/Internal-PrePassLighting"): one light from
// the normals buffer and the depth, white (the objects' final pass brings the albedo), a
// variant per light type keyword and way its shadows come, as the deferred shading
// shader has them; multiplied into an LDR light buffer as 2^-light (pass 0), added into
// an HDR one (pass 1).
std::vector<BuiltinProgramVariant> GetPrePassLightPrograms(bool hdr);
// The deferred reflections shader ("Hidden/Internal-DeferredReflections"): pass 0 draws
// one reflection (the default one or a probe's box) into the reflections buffer, weighted
// in its alpha; pass 1 adds that buffer to the light buffer, also for "NUVRO_HDR_ON".
std::string GetDeferredReflectionProgram();
std::vector<BuiltinProgramVariant> GetDeferredReflectionCompositePrograms();
std::vector<BuiltinProgramVariant> GetShadowCasterPrograms();

// The screen-space shadow collection: the full-screen pass that turns the camera's depth
// and a directional light's cascaded map into a mask of the light's shadow, with one
// tap (hard) or four (soft).
std::string GetScreenSpaceShadowsProgram(bool soft);

// The sprites' shader: "_MainTex" times the vertex colour (the sprite renderer's colour),
// blended by its alpha.
const std::string& GetSpriteShaderSource();

// The copy blit's shader ("Hidden/BlitCopy"): the source, "_MainTex", over the blit's
// quad as it is.
const std::string& GetBlitCopyShaderSource();
// The blit's other built-in kinds, over the same quad: "Hidden/BlitCopyDepth" the depth
// of a depth texture as a colour; "Hidden/ConvertTexture" the face "_faceIndex" of a cube
// map; "Hidden/BlitToDepth" the source's red channel written as the target's depth; and
// the eye-texture kinds "Hidden/VR/BlitTexArraySlice" and
// "Hidden/VR/BlitTexArraySliceToDepth", which read the slice "_ArraySliceIndex" of a
// texture array as colour or as depth.
const std::string& GetBlitCopyDepthShaderSource();
const std::string& GetConvertTextureShaderSource();
const std::string& GetBlitToDepthShaderSource();
const std::string& GetBlitTexArraySliceShaderSource();
const std::string& GetBlitTexArraySliceToDepthShaderSource();
// The to-depth kinds of multisampled sources, which need OpenGL ES 3.1 (a multisampled
// texture; "Hidden/BlitToDepth_MSAA") or 3.2 (a multisampled texture array;
// "Hidden/VR/BlitTexArraySliceToDepth_MSAA"): the first sample of each texel as depth.
const std::string& GetBlitToDepthMSAAShaderSource();
const std::string& GetBlitTexArraySliceToDepthMSAAShaderSource();

// The reflection probes' cube work, one face of one mip per quad whose texture coordinates
// are the face's corner directions: "Hidden/CubeCopy" reads "_MainTex" at the mip
// "_Level"; "Hidden/CubeBlur" averages "_MainTex" at "_Level" over a Gaussian of "_Radius"
// taps each way, "_Texel" x "_Scale" apart across the face; "Hidden/CubeBlend" mixes
// "_TexA" and "_TexB" at "_Level", by "_value" of the second.
const std::string& GetCubeCopyShaderSource();
const std::string& GetCubeBlendShaderSource();
const std::string& GetCubeBlurShaderSource();

// The deferred lights' stencil marking ("Hidden/Internal-StencilWrite"): a light volume
// through the device's matrices, no colour.
const std::string& GetStencilWriteShaderSource();

// The lights' halos (the graphics settings' halo shader): a glow in the halo's colour,
// fading from its centre, added to the frame.
const std::string& GetHaloShaderSource();
// The lens flares (the graphics settings' flare shader): "_FlareTexture" times the
// element's colour, added to the frame.
const std::string& GetLensFlareShaderSource();

// The canvases' shaders ("UI/Default", and with etc1 "UI/DefaultETC1", whose alpha comes
// from "_AlphaTex"): the texture plus "_TextureSampleAdd" times the vertex colour, in a
// variant without clipping and one for the keyword "NUVRO_UI_CLIP_RECT" that drops what
// lies outside "_ClipRect".
std::vector<BuiltinProgramVariant> GetUIDefaultPrograms(bool etc1);

// The rich-text package's shaders, each in a variant without a mask and one for each of
// the mask keywords "MASK_HARD" (nothing outside "_ClipRect") and "MASK_SOFT" (fading
// inwards from its edges over "_MaskSoftnessX" and "_MaskSoftnessY"). "RichText/Distance
// Field" draws a signed-distance atlas ("_MainTex", 0.5 on a glyph's edge): the face, the
// vertex colour times "_FaceColor", grown by "_FaceDilate" and the style's weight
// ("_BoldWeight" where the second texture coordinate's y is negative, synthetic bold, else
// "_RegularWeight"), inside an outline of "_OutlineWidth" in "_OutlineColor", softened by
// "_OutlineSoftness", all scaled by "_ScaleRatioA". "RichText/Bitmap" draws a coverage
// atlas: the vertex colour times "_FaceColor", its alpha times the coverage.
// "RichText/Sprite" draws a sprite sheet: "_MainTex" times the vertex colour and "_Color".
std::vector<BuiltinProgramVariant> GetRichTextDistanceFieldPrograms();
std::vector<BuiltinProgramVariant> GetRichTextBitmapPrograms();
std::vector<BuiltinProgramVariant> GetRichTextSpritePrograms();

// The video decode shader ("Hidden/VideoDecode"): a program for each conversion pass, by
// its pass name, that draws a decoded frame into the video's RGBA texture through the blit
// ("_MainTex", and for planes "_SecondTex" and "_ThirdTex"); and the program of its
// composite pass, which draws a finished frame onto the current target at "_AlphaParam",
// the right eye reading "_RightEyeUVOffset" further on.
struct BuiltinNamedProgram
{
    std::string name;
    std::string text;
};
std::vector<BuiltinNamedProgram> GetVideoDecodePrograms();
const std::string& GetVideoCompositeProgram();
