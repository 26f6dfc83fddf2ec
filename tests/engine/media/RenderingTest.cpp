/*
 * Checks what the rendering side leaves behind for others to read: global fog settings, material
 * and batching state, trail points, render hooks, drawn sprite corners and colours, and a
 * screenshot on disk, with one navigation test among them. Most tests build objects in a fresh
 * TestWorld, act, and read the state back. The screenshot test goes further: ReadPng unpacks the
 * written file without the engine's help, so that the pixels are judged from the bytes themselves.
 * Sprite data is tried both set in code and loaded from JSON assets.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/ui/Camera.h"
#include "engine/data/Resources.h"
#include "engine/media/Rendering.h"
#include "engine/media/ScreenCapture.h"
#include "engine/physics/NavMeshAgent.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Material.h"
#include "engine/ui/Screen.h"

namespace {

using namespace Engine;

TEST(RenderSettingsTest, KeepsFogAndAmbientUntilTheRuntimeResets) {
    {
        // The block ends this world before the next one is made. The settings are static, so
        // without a reset between the two, the red fog would leak into later tests.
        TestWorld world;
        EXPECT_FALSE(RenderSettings::fog());
        RenderSettings::SetFog(true);
        RenderSettings::SetFogMode(FogMode::Linear);
        RenderSettings::SetFogStartDistance(5);
        RenderSettings::SetFogEndDistance(40);
        RenderSettings::SetFogColor(Color(1, 0, 0, 1));
        RenderSettings::SetAmbientLight(Color(0.5f, 0.5f, 0.5f, 1));
        EXPECT_TRUE(RenderSettings::fog());
        EXPECT_EQ(RenderSettings::fogMode(), FogMode::Linear);
        EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 40);
    }
    TestWorld next;
    EXPECT_FALSE(RenderSettings::fog());
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance(), 0);
    EXPECT_NE(RenderSettings::fogColor(), Color(1, 0, 0, 1));
}

TEST(MaterialTest, ACopyHasItsOwnProperties) {
    TestWorld world;
    auto* source = ScriptableObject::CreateInstance<Material>();
    source->SetName("Water");
    source->SetFloat("_Glossiness", 0.5f);
    source->mainTextureOffset = {0.25f, 0};
    Material* copy = Material::Copy(*source);
    EXPECT_EQ(copy->name(), "Water");
    EXPECT_TRUE(copy->HasProperty("_Glossiness"));
    // A property that the source never set must stay absent in the copy too, not appear with a
    // default value.
    EXPECT_FALSE(copy->HasProperty("_Color"));
    copy->SetFloat("_Glossiness", 1);
    // The write to the copy must not reach the source, so the two cannot share one property table.
    EXPECT_FLOAT_EQ(source->GetFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(copy->mainTextureOffset, Vector2(0.25f, 0));
}

TEST(RendererTest, StaticBatchingMarksEveryRendererUnderTheRoot) {
    TestWorld world;
    GameObject* root = GameObject::Create("Props");
    auto* a = GameObject::Create("Rock", root->transform())->AddComponent<MeshRenderer>();
    GameObject* hidden = GameObject::Create("Tree", root->transform());
    auto* b = hidden->AddComponent<MeshRenderer>();
    // Inactive objects are part of the batch as well: the walk over the children must not skip
    // them.
    hidden->SetActive(false);
    auto* outside = GameObject::Create("Other")->AddComponent<MeshRenderer>();
    StaticBatchingUtility::Combine(root);
    EXPECT_TRUE(a->isPartOfStaticBatch());
    EXPECT_TRUE(b->isPartOfStaticBatch());
    EXPECT_FALSE(outside->isPartOfStaticBatch());
}

TEST(TrailRendererTest, RecordsThePathForItsTimeAndClears) {
    TestWorld world;
    auto* trail = GameObject::Create("Trail")->AddComponent<TrailRenderer>();
    trail->time = 1;
    for (int i = 1; i <= 30; ++i) {
        // One unit per 0.1 s step, moved before the step so that the step sees the new place.
        trail->transform()->SetPosition({0, 0, static_cast<float>(i)});
        world.Step(1, 0.1);
    }
    auto points = trail->GetPositions();
    ASSERT_FALSE(points.empty());
    EXPECT_FLOAT_EQ(points.back().z, 30);
    // After the last step z is 30; one second back is 10 steps, or z = 20. The bound of 19 leaves
    // room for one more point at the edge.
    EXPECT_GE(points.front().z, 19) << "points older than a second are gone";
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
}

/// Records the camera hooks it gets.
class HookProbe : public Behaviour {
public:
    // Owned by the test and set before the first render, because the hooks use it without a null
    // check.
    std::vector<std::string>* journal = nullptr;
    void OnPreRender() override { journal->push_back("pre"); }
    void OnPostRender() override { journal->push_back("post"); }
};

TEST(CameraHooksTest, ComponentsOfTheCameraObjectHearEachRender) {
    TestWorld world;
    std::vector<std::string> journal;
    GameObject* go = GameObject::Create("Camera");
    auto* camera = go->AddComponent<Camera>();
    auto* probe = go->AddComponent<HookProbe>();
    probe->journal = &journal;
    camera->Render();
    EXPECT_EQ(journal, (std::vector<std::string>{"pre", "post"}));
    probe->SetEnabled(false);
    camera->Render();
    // A disabled component hears nothing, so the journal stays at two entries while the camera
    // still counts its second render.
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_EQ(camera->renderCount(), 2);
}

/// The pixel at (x, y) of a PNG written by ScreenCapture (8-bit RGB, no filters).
struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // rows of 1 + 3 x width bytes
};

// Walks the chunks of the file, takes the size from IHDR, joins the IDAT data and inflates it.
// Without a PNG signature the result has size 0 x 0, and if inflating fails its pixels are empty;
// callers check both before they index. Checksums are not verified.
Png ReadPng(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    Png png;
    // A file that could not be opened gives no bytes and ends here too.
    if (bytes.size() < 8 || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G') return png;
    // PNG stores its integers with the highest byte first: 0, 0, 0, 64 reads as 64. The casts come
    // before the shifts because a byte would otherwise be promoted to a signed int, which a shift
    // by 24 can overflow.
    auto u32 = [&](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
    };
    std::vector<unsigned char> packed;
    // Starts behind the 8-byte signature and needs 8 more bytes for a chunk's length and type.
    for (size_t at = 8; at + 8 <= bytes.size();) {
        uint32_t length = u32(at);
        std::string type(bytes.begin() + static_cast<long>(at) + 4, bytes.begin() + static_cast<long>(at) + 8);
        if (type == "IHDR") {
            png.width = static_cast<int>(u32(at + 8));
            png.height = static_cast<int>(u32(at + 12));
        } else if (type == "IDAT") {
            // The image is one zlib stream that may be split over several IDAT chunks, so the
            // pieces are joined before inflating.
            packed.insert(packed.end(), bytes.begin() + static_cast<long>(at) + 8,
                          bytes.begin() + static_cast<long>(at + 8 + length));
        }
        // The length covers the data alone; the other 12 bytes are the length field, the type and
        // the checksum, 4 each. IHDR has 13 bytes of data, so the next chunk starts at 8 + 25 =
        // 33.
        at += 12 + length;
    }
    // One filter byte and three colour bytes per pixel in each row: 64 x 32 pixels take 32 x 193 =
    // 6176 bytes.
    uLongf size = static_cast<uLongf>(png.height) * static_cast<uLongf>(1 + 3 * png.width);
    png.pixels.resize(size);
    // Takes size as the room available and overwrites it with the bytes produced; a stream that
    // needs more room is an error.
    if (uncompress(png.pixels.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK) png.pixels.clear();
    return png;
}

TEST(ScreenCaptureTest, APngOfTheCamerasClearColoursAtTheScreensSize) {
    TestWorld world;
    Screen::SetResolution(64, 32);
    GameObject* a = GameObject::Create("Main");
    auto* main = a->AddComponent<Camera>();
    main->clearFlags = CameraClearFlags::SolidColor;
    main->backgroundColor = Color(1, 0, 0, 1);
    GameObject* b = GameObject::Create("Inset");
    auto* inset = b->AddComponent<Camera>();
    // The higher depth draws later, which puts the inset on top of the main camera.
    inset->depth = 1;
    // The rectangle is in fractions of the screen with y from the bottom, so it covers columns 32
    // to 63 and, counted from the top, rows 16 to 31.
    inset->rect = Rect(0.5f, 0, 0.5f, 0.5f);  // the bottom-right quarter
    inset->clearFlags = CameraClearFlags::SolidColor;
    inset->backgroundColor = Color(0, 0, 1, 1);
    world.Step();

    auto file = world.tempDir() / "captures" / "shot.png";
    std::string error;
    ASSERT_TRUE(ScreenCapture::CaptureScreenshot(file, &error)) << error;
    Png png = ReadPng(file.string());
    ASSERT_EQ(png.width, 64);
    ASSERT_EQ(png.height, 32);
    ASSERT_FALSE(png.pixels.empty());
    auto pixel = [&](int x, int y) {  // y from the top
        // Skips whole rows, then the row's filter byte: pixel (60, 30) starts at 30 x 193 + 1 +
        // 180 = 5971.
        size_t at = static_cast<size_t>(y) * static_cast<size_t>(1 + 3 * png.width) + 1 + static_cast<size_t>(3 * x);
        return std::vector<int>{png.pixels[at], png.pixels[at + 1], png.pixels[at + 2]};
    };
    EXPECT_EQ(pixel(2, 2), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(60, 30), (std::vector<int>{0, 0, 255})) << "the inset camera draws over the bottom right";
    EXPECT_EQ(pixel(10, 30), (std::vector<int>{255, 0, 0}));
    // The step and the capture together render the camera once.
    EXPECT_EQ(main->renderCount(), 1);
}

TEST(ScreenCaptureTest, AnUnwritablePlaceIsReported) {
    TestWorld world;
    // An ordinary file stands where a folder would be needed, so the path fails whatever rights
    // the user has.
    auto blocker = world.tempDir() / "file";
    std::ofstream(blocker) << "x";
    std::string error;
    EXPECT_FALSE(ScreenCapture::CaptureScreenshot(blocker / "shot.png", &error));
    EXPECT_FALSE(error.empty());
}

TEST(NavMeshAgentTest, WalksStraightToItsDestinationAtItsSpeed) {
    TestWorld world;
    auto* agent = GameObject::Create("Walker")->AddComponent<NavMeshAgent>();
    agent->speed = 2;
    EXPECT_FLOAT_EQ(agent->remainingDistance(), 0);
    agent->SetDestination({0, 0, 10});
    world.StepSeconds(1);
    EXPECT_NEAR(agent->transform()->position().z, 2, 0.05f);
    world.StepSeconds(10);
    // The 8 m left take 4 s of the 10. The agent must land exactly on the destination and stay
    // there, not step past it.
    EXPECT_EQ(agent->transform()->position(), Vector3(0, 0, 10));
}

}  // namespace

namespace {

TEST(SpriteRendererTest, TheDrawnRectangleFollowsTheSpriteItsPivotFlipsAndTheObject) {
    Engine::TestWorld world;
    auto* sprite = Engine::ScriptableObject::CreateInstance<Engine::Sprite>();
    sprite->rect = Engine::Rect(0, 0, 200, 100);
    sprite->pixelsPerUnit = 100;
    sprite->pivot = Engine::Vector2(0, 0);
    Engine::GameObject* go = Engine::GameObject::Create("Sign");
    go->transform()->SetPosition(Engine::Vector3(10, 0, 0));
    go->transform()->SetLocalScale(Engine::Vector3(2, 2, 2));
    auto* renderer = go->AddComponent<Engine::SpriteRenderer>();
    Engine::Vector3 c[4];

    struct Case {
        bool flipX, flipY;
        Engine::Vector3 bottomLeft, topRight;
    };
    const Case cases[] = {
        {false, false, {10, 0, 0}, {14, 2, 0}},   // 2 x 1 units, scaled by 2, from the pivot at its corner
        {true, false, {6, 0, 0}, {10, 2, 0}},     // mirrored about the pivot
        {false, true, {10, -2, 0}, {14, 0, 0}},
    };
    renderer->sprite = sprite;
    for (const Case& k : cases) {
        renderer->flipX = k.flipX;
        renderer->flipY = k.flipY;
        renderer->GetWorldCorners(c);
        EXPECT_EQ(c[0], k.bottomLeft) << k.flipX << k.flipY;
        EXPECT_EQ(c[2], k.topRight) << k.flipX << k.flipY;
    }
    // The local size leaves out the object's scale and the flip still set by the last case: 200 /
    // 100 by 100 / 100.
    EXPECT_EQ(renderer->localSize(), Engine::Vector2(2, 1));

    // No sprite, or a sprite without pixels per unit: nothing to draw, all corners at the object.
    renderer->sprite = nullptr;
    renderer->GetWorldCorners(c);
    EXPECT_EQ(c[0], c[2]);
    EXPECT_EQ(c[0], Engine::Vector3(10, 0, 0));
    // A zero here would otherwise be a divisor, so the size is defined as zero.
    sprite->pixelsPerUnit = 0;
    renderer->sprite = sprite;
    EXPECT_EQ(renderer->localSize(), Engine::Vector2::Zero());
}

TEST(SpriteRendererTest, TheDrawnColourIsTheTintTimesTheSharedMaterialsColour) {
    Engine::TestWorld world;
    auto* renderer = Engine::GameObject::Create("Mark")->AddComponent<Engine::SpriteRenderer>();
    renderer->color = Engine::Color(1, 0.5f, 1, 1);
    EXPECT_EQ(renderer->drawnColor(), renderer->color) << "no material";
    auto* material = Engine::ScriptableObject::CreateInstance<Engine::Material>();
    renderer->SetSharedMaterial(material);
    EXPECT_EQ(renderer->drawnColor(), renderer->color) << "a material without a colour";
    // Set after the material was assigned, so the colour has to be looked up when it is asked for.
    // The product includes alpha: 1 x 0.5 = 0.5.
    material->SetColor("_Color", Engine::Color(0.5f, 1, 1, 0.5f));
    EXPECT_EQ(renderer->drawnColor(), Engine::Color(0.5f, 0.5f, 1, 0.5f));
}

TEST(SpriteRendererTest, DesignerDataGivesTheSpriteAndItsLook) {
    Engine::TestWorld world;
    world.WriteAsset("Resources/Signs/Lock.json", R"({"type": "Engine.Sprite", "name": "Lock", "fields": {"rect": [0, 0, 64, 64], "pixelsPerUnit": 32}})");
    // The sign names its sprite by the path below Resources, without the extension, and Load()
    // uses the same form.
    world.WriteAsset("Resources/Signs/Sign.json", R"({"objects": [{"name": "Sign", "components": [
        {"type": "Engine.SpriteRenderer", "fields": {"sprite": {"asset": "Signs/Lock"}, "color": [1, 0, 0, 1],
         "flipX": true, "sortingOrder": 3}}]}]})");
    auto* sign = Engine::Resources::Load<Engine::GameObject>("Signs/Sign");
    ASSERT_NE(sign, nullptr);
    auto* renderer = sign->GetComponent<Engine::SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->sprite.Get(), nullptr);
    // 64 pixels at 32 per unit are 2 units, which proves that the linked sprite's own fields were
    // read and not just its reference.
    EXPECT_EQ(renderer->localSize(), Engine::Vector2(2, 2));
    EXPECT_EQ(renderer->color, Engine::Color(1, 0, 0, 1));
    EXPECT_TRUE(renderer->flipX);
    EXPECT_EQ(renderer->sortingOrder, 3);
}

}  // namespace
