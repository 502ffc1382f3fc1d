/*
 * Update drives the probe: it counts, moves and logs, then refreshes the label and, once, bends
 * the figure. Two flags keep the one-time work from being repeated, m_BendSet for the bend and
 * m_NoLabel for a label search that failed. The label's renderer, font, text generator and mesh
 * are set up together on first use and kept, while the text and its geometry are built anew in
 * each Update. The registration at the end gives the engine the names by which it reaches the
 * lifecycle methods.
 */
#include "Game/Samples/PlayProbe.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/TextRenderingModule/Font.h"
#include "ScriptApi/TextRenderingModule/TextGenerator.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace Game::Samples
{
namespace
{
void LogLine(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}
} // namespace

void PlayProbe::Awake()
{
    LogLine("PlayProbe Awake");
}

// As a coroutine it gives control back at the wait, so Updates go on running between its two log
// lines.
ScriptRuntime::IEnumerator PlayProbe::Start()
{
    LogLine("PlayProbe Start");
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(0.5f);
    LogLine("PlayProbe resumed");
}

void PlayProbe::Update()
{
    // Counted before it is logged, so the first line carries the number 1.
    ++m_Updates;
    // With no space given, the step follows the transform's own axes: a probe turned a quarter
    // about y moves along the world's z.
    transform()->Translate(NuvroEngine::Vector3{kStep, 0.0f, 0.0f});
    LogLine("PlayProbe Update " + std::to_string(m_Updates));
    ShowTheUpdateNumber();
    // Frames rarely land on the exact time, hence the >=. With frames 0.4 seconds apart the bend
    // comes at 1.2.
    if (!m_BendSet && NuvroEngine::Time::time() >= kBendTime)
    {
        // Set before the search, so the figure is looked for one time only, whether or not it is
        // found.
        m_BendSet = true;
        BendTheFigure();
    }
}

// Ends quietly when the figure or its animator is missing; the log line therefore means that the
// parameter was set.
void PlayProbe::BendTheFigure()
{
    ScriptRuntime::Ref<NuvroEngine::GameObject> figure = NuvroEngine::GameObject::Find(System::String::New("Figure"));
    if (figure == nullptr)
        return;
    ScriptRuntime::Ref<NuvroEngine::Animator> animator = figure->GetComponent<NuvroEngine::Animator>();
    if (animator == nullptr)
        return;
    animator->SetFloat(System::String::New("Bend"), 1.0f);
    LogLine("PlayProbe bends the figure");
}

void PlayProbe::ShowTheUpdateNumber()
{
    using namespace NuvroEngine;
    // m_Label doubles as the mark that the setup below is done; the other three label members are
    // set along with it.
    if (m_Label == nullptr)
    {
        if (m_NoLabel)
            return;
        ScriptRuntime::Ref<GameObject> label = GameObject::Find(System::String::New(kLabelPath));
        // Each lookup runs only if the one before it succeeded, so a single test afterwards covers
        // the missing object, renderer and font.
        ScriptRuntime::Ref<CanvasRenderer> renderer = label != nullptr ? label->GetComponent<CanvasRenderer>() : nullptr;
        ScriptRuntime::Ref<Font> font = renderer != nullptr ? Resources::GetBuiltinResource<Font>(System::String::New("Arial.ttf")) : nullptr;
        if (renderer == nullptr || font == nullptr)
        {
            // Spares the search in later Updates. A label that appears afterwards is not picked
            // up.
            m_NoLabel = true;
            return;
        }
        m_Label = renderer;
        m_LabelFont = font;
        m_LabelText = ScriptRuntime::New<TextGenerator>();
        m_LabelMesh = ScriptRuntime::New<Mesh>();
        // The canvases' default material over the font's glyph atlas.
        renderer->set_materialCount(1);
        renderer->SetMaterial(Canvas::GetDefaultCanvasMaterial().Get(), 0);
        ScriptRuntime::Ref<Material> fontMaterial = font->material();
        renderer->SetTexture(fontMaterial != nullptr ? fontMaterial->mainTexture().Get() : nullptr);
    }
    // Laid out in the label's rectangle, its pivot the origin, against its right edge.
    ScriptRuntime::Ref<RectTransform> rectangle = m_Label->gameObject()->GetComponent<RectTransform>();
    // Read again in each Update, so the text follows a rectangle that changes size.
    const Rect area = rectangle->rect();
    TextGenerationSettings settings{};
    settings.font = m_LabelFont;
    settings.color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    settings.fontSize = kLabelFontSize;
    settings.lineSpacing = 1.0f;
    settings.scaleFactor = 1.0f;
    settings.richText = true;
    settings.anchor = TextAnchor::UpperRight;
    settings.horizontalOverflowMode = 1;
    settings.verticalOverflowMode = 1;
    settings.extents = Vector2{area.width, area.height};
    settings.pivot = rectangle->pivot();
    // The number shown is the engine's frame count, which can differ from the m_Updates value in
    // the log. If the layout fails, the mesh is left as it was.
    if (!m_LabelText->Populate(System::String::New("Nuvro " + std::to_string(Time::frameCount())), settings))
        return;
    // Each glyph's quad of four vertices becomes two triangles.
    ScriptRuntime::Ref<System::Collections::Generic::List<UIVertex>> vertices = m_LabelText->verts();
    auto positions = ScriptRuntime::New<System::Collections::Generic::List<Vector3>>();
    auto colors = ScriptRuntime::New<System::Collections::Generic::List<Color32>>();
    auto uvs = ScriptRuntime::New<System::Collections::Generic::List<Vector2>>();
    auto triangles = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    // The three lists grow in step, so one index names the same vertex in each.
    for (const UIVertex& vertex : *vertices)
    {
        positions->Add(vertex.position);
        colors->Add(vertex.color);
        uvs->Add(vertex.uv0);
    }
    // The first quad gives 0, 1, 2 and 2, 3, 0, the second 4, 5, 6 and 6, 7, 4. The bound leaves
    // out an incomplete group at the end, and an empty text gives no triangles.
    for (int32_t quad = 0; quad + 3 < vertices->Count(); quad += 4)
        for (int32_t corner : {0, 1, 2, 2, 3, 0})
            triangles->Add(quad + corner);
    // The number of vertices changes with the text, as from 9 to 10, so the old triangles are
    // cleared before new vertices come in. The new triangles follow the vertices they index.
    m_LabelMesh->Clear();
    m_LabelMesh->SetVertices(positions);
    m_LabelMesh->SetColors(colors);
    m_LabelMesh->SetUVs(0, uvs);
    m_LabelMesh->SetTriangles(triangles, 0);
    m_Label->SetMesh(m_LabelMesh.Get());
}
} // namespace Game::Samples

NUVRO_SCRIPT_CLASS(Game::Samples::PlayProbe, NuvroEngine::NovaBehaviour, "Game.Samples.dll", "Game.Samples", "PlayProbe")
{
    c.Field("m_Updates", &Game::Samples::PlayProbe::m_Updates);
    // The label's objects belong to a run and are found or made again by ShowTheUpdateNumber, so
    // they are kept out of serialization.
    constexpr uint32_t kRunState = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_Label", &Game::Samples::PlayProbe::m_Label, kRunState);
    c.Field("m_LabelFont", &Game::Samples::PlayProbe::m_LabelFont, kRunState);
    c.Field("m_LabelText", &Game::Samples::PlayProbe::m_LabelText, kRunState);
    c.Field("m_LabelMesh", &Game::Samples::PlayProbe::m_LabelMesh, kRunState);
    c.Method("Awake", &Game::Samples::PlayProbe::Awake);
    c.Method("Start", &Game::Samples::PlayProbe::Start);
    c.Method("Update", &Game::Samples::PlayProbe::Update);
}
