#include "game_framework/rendering/RenderingHelpers.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace GameCore::Utils {

// ---- RenderToTextureScript ----

Engine::RenderTexture* RenderToTextureScript::MakeTexture() const {
    auto* texture = Engine::RenderTexture::Create(renderResolution.width, renderResolution.height, DepthBits);
    texture->antiAliasing = renderResolution.antiAliasing;
    texture->useMipMap = false;
    return texture;
}

void RenderToTextureScript::Init() {
    auto* camera = previewCamera.Get();
    if (!camera || isReady) return;
    previewRender = MakeTexture();
    if (camera->clearFlags == Engine::CameraClearFlags::Nothing || camera->clearFlags == Engine::CameraClearFlags::Depth) {
        camera->clearFlags = Engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = Engine::Color(1, 1, 1, 0);
    }
    camera->SetEnabled(false);
    isReady = true;
}

void RenderToTextureScript::Start() {
    Init();
    isStartDone = true;
}

void RenderToTextureScript::OnEnable() {
    if (isStartDone && startStopOnEnable) StartRender();
}

void RenderToTextureScript::OnDisable() {
    if (isStartDone && startStopOnEnable) StopRender();
}

void RenderToTextureScript::OnDestroy() {
    if (auto* texture = previewRender.Get()) Engine::RenderTexture::Release(texture);
}

void RenderToTextureScript::StartRender(int width, int height, int antiAliasing) {
    renderResolution = ResolutionStruct(width, height, antiAliasing);
    StartRender();
}

void RenderToTextureScript::StartRender() {
    if (isRendering_) return;
    Init();
    auto* camera = previewCamera.Get();
    if (!camera) return;
    isRendering_ = true;
    auto* texture = previewRender.Get();
    if (!texture || texture->width != renderResolution.width || texture->height != renderResolution.height ||
        texture->antiAliasing != renderResolution.antiAliasing) {
        if (texture) Engine::RenderTexture::Release(texture);
        previewRender = MakeTexture();
    }
    camera->SetEnabled(true);
    camera->targetTexture = previewRender;
    camera->Render();
    for (auto& ref : previewTexture) {
        if (auto* image = ref.Get()) {
            image->SetEnabled(true);
            image->texture = camera->targetTexture.Get();
        }
    }
}

void RenderToTextureScript::StopRender() {
    if (!isRendering_) return;
    isRendering_ = false;
    if (auto* camera = previewCamera.Get()) {
        camera->targetTexture = nullptr;
        camera->SetEnabled(false);
    }
}

// ---- ColorComponent ----

void ColorComponent::SetColor(const Engine::Color& value) {
    if (value == defaultColor) return;
    defaultColor = value;
    for (auto& ref : particles)
        if (auto* system = ref.Get()) system->startColor = value;
}

// ---- MeshMergerVisualization ----

std::vector<MeshMergerVisualization::FourPoint> MeshMergerVisualization::chunks;
std::vector<MeshMergerVisualization::FourPoint> MeshMergerVisualization::items;
int MeshMergerVisualization::maxGroup = 0;

void MeshMergerVisualization::AddChunk(float max_x, float min_x, float max_z, float min_z, int group) {
    chunks.push_back({max_x, min_x, max_z, min_z, group});
    maxGroup = std::max(maxGroup, group);
}

void MeshMergerVisualization::AddChunk(const Engine::Vector4& b, int group) { AddChunk(b.x, b.y, b.z, b.w, group); }

void MeshMergerVisualization::AddItemToChank(float max_x, float min_x, float max_z, float min_z, int group) {
    items.push_back({max_x, min_x, max_z, min_z, group});
    maxGroup = std::max(maxGroup, group);
}

void MeshMergerVisualization::AddItemToChank(const Engine::Vector4& b, int group) {
    AddItemToChank(b.x, b.y, b.z, b.w, group);
}

void MeshMergerVisualization::DeleteChunks() {
    chunks.clear();
    items.clear();
}

void MeshMergerVisualization::SwapColour() {
    std::swap(colourSelector.x, colourSelector.y);
    labelColor = labelColor == Engine::Color::Black() ? Engine::Color::White() : Engine::Color::Black();
}

void MeshMergerVisualization::Awake() { Destroy(gameObject()); }

void RegisterRenderingTypes() {
    using Engine::TypeRegistry;
    static bool resetHooked = false;
    if (!resetHooked) {
        resetHooked = true;
        Engine::Runtime::OnReset().Add([] {
            MeshMergerVisualization::DeleteChunks();
            MeshMergerVisualization::maxGroup = 0;
        });
    }
    using Resolution = RenderToTextureScript::ResolutionStruct;
    TypeRegistry::Class<Resolution>("GameCore.Utils.RenderToTextureScript.ResolutionStruct")
        .Field<&Resolution::width>("width")
        .Field<&Resolution::height>("height")
        .Field<&Resolution::antiAliasing>("antiAliasing");
    TypeRegistry::Class<RenderToTextureScript>("GameCore.Utils.RenderToTextureScript")
        .Base<Engine::MonoBehaviour>()
        .Field<&RenderToTextureScript::startStopOnEnable>("startStopOnEnable")
        .Field<&RenderToTextureScript::previewCamera>("previewCamera")
        .Field<&RenderToTextureScript::previewTexture>("previewTexture")
        .Field<&RenderToTextureScript::renderResolution>("renderResolution")
        .Method<static_cast<void (RenderToTextureScript::*)()>(&RenderToTextureScript::StartRender)>("StartRender")
        .Method<&RenderToTextureScript::StopRender>("StopRender");
    TypeRegistry::Class<ColorComponent>("GameCore.Utils.ColorComponent")
        .Base<Engine::MonoBehaviour>()
        .Field<&ColorComponent::particles>("particles")
        .Field<&ColorComponent::defaultColor>("defaultColor")
        .Method<&ColorComponent::SetColor>("SetColor");
    TypeRegistry::Class<MeshMergerVisualization>("GameCore.Utils.MeshMergerVisualization").Base<Engine::MonoBehaviour>();
}

}  // namespace GameCore::Utils
