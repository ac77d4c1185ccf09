// The pixelate effect: the material on known images, and a camera drawing through it on
// the software renderer.
#include "Effects/EffectMaterial.h"
#include "Effects/PixelatePostEffect.h"
#include "Effects/PixelateShader.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Render/SpriteRenderer.h"
#include "Support/RenderFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace Effects {
namespace {

using Engine::Pixel;
using Engine::RenderImage;

// A smooth colour ramp: red across, green down, blue both ways.
RenderImage Ramp(int w, int h) {
  // Both sizes must be at least 2, because w - 1 and h - 1 are divisors here. The first column
  // then has red 0 and the last 255; in a 200-pixel row, x = 100 gives 25500 / 199 = 128.
  RenderImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.Set(x, y, {static_cast<uint8_t>(x * 255 / (w - 1)), static_cast<uint8_t>(y * 255 / (h - 1)),
                       static_cast<uint8_t>((x + y) * 255 / (w + h - 2)), 255});
  return image;
}

// RegisterEffectTypes runs on each call, and again after the fixture's own call in SetUp, so it
// has to tolerate being repeated.
std::shared_ptr<EffectMaterial> Pixelate(float pixelSize, float levels) {
  RegisterEffectTypes();
  auto m = std::make_shared<EffectMaterial>("test", PixelateShader::kName);
  m->SetFloat(PixelateShader::kPixelSize, pixelSize);
  m->SetFloat(PixelateShader::kColorLevels, levels);
  return m;
}

// Every block x block square of `image` holds one colour, and each channel only `levels` values.
void ExpectBlocks(const RenderImage& image, int block, int levels) {
  std::set<int> values[3];
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      // Integer division finds the top left pixel of the block: with block 10, x = 37 gives 37 /
      // 10 * 10 = 30. With block 1 a pixel is its own corner, so just the colours are tested.
      Pixel p = image.At(x, y), corner = image.At(x / block * block, y / block * block);
      // A failed ASSERT leaves this helper at the first wrong pixel, but the test that called it
      // runs on.
      ASSERT_EQ(p, corner) << "at " << x << "," << y;
      values[0].insert(p.R);
      values[1].insert(p.G);
      values[2].insert(p.B);
    }
  // The levels are spread evenly from 0 to 255, so there must be at least 2: 4 gives 0, 85, 170
  // and 255; 3 gives 0, 128 and 255, as lround takes 127.5 up.
  std::set<int> allowed;
  for (int i = 0; i < levels; ++i) allowed.insert(static_cast<int>(std::lround(i * 255.0 / (levels - 1))));
  for (auto& channel : values) {
    EXPECT_LE(channel.size(), static_cast<size_t>(levels));
    for (int v : channel) EXPECT_TRUE(allowed.count(v)) << v << " is not one of the levels";
  }
}

TEST(PixelateMaterialTest, QuantisesToTheLevelsAndSnapsAFullSizeImageToBlocks) {
  RenderImage out;
  Pixelate(64, 4)->Blit(Ramp(64, 32), out);  // drawn small already: colours only
  ASSERT_EQ(out.Width(), 64);
  ExpectBlocks(out, 1, 4);
  EXPECT_EQ(out.At(0, 0), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(out.At(63, 31), (Pixel{255, 255, 255, 255}));

  // The material's size counts blocks across the image, not pixels in a block: 200 / 20 = 10.
  Pixelate(20, 3)->Blit(Ramp(200, 100), out);  // full size: 10-pixel blocks
  ExpectBlocks(out, 10, 3);

  RenderImage same;
  Pixelate(0, 1)->Blit(Ramp(16, 16), same);  // no size, one level: unchanged
  RenderImage ramp = Ramp(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(same.At(x, y), ramp.At(x, y));
}

TEST(PixelateMaterialTest, LoadsFromItsJsonAsset) {
  Testing::TempDir dir;
  std::filesystem::create_directories(dir.Path() + "/Materials");
  // The unnamed stream closes at the end of the statement, so the file is complete on disk before
  // Load reads it.
  std::ofstream(dir.Path() + "/Materials/Good.material.json")
      << R"({"shader": "Pixelate", "properties": {"_PixelSize": 96, "_ColorLevels": 5}})";
  std::ofstream(dir.Path() + "/Materials/Bad.material.json") << R"({"shader": "Pixelate", "properties": {"_PixelSize": "big"}})";
  Engine::DirectoryAssetSource source(dir.Path());
  auto m = EffectMaterial::Load("Good", source);
  EXPECT_EQ(m->ShaderName(), "Pixelate");
  EXPECT_FLOAT_EQ(m->GetFloat("_PixelSize"), 96);
  EXPECT_FLOAT_EQ(m->GetFloat("_ColorLevels"), 5);
  EXPECT_THROW(EffectMaterial::Load("Bad", source), Engine::LoadError);
  EXPECT_THROW(EffectMaterial::Load("Missing", source), Engine::AssetError);
}

class PixelateRenderTest : public Testing::RenderFixture {
 protected:
  // The ramp must be in the asset directory before UseAssets and the Load below, and the camera
  // must exist before a test adds the effect to its object.
  void SetUp() override {
    RenderFixture::SetUp();
    RegisterEffectTypes();
    ASSERT_TRUE(Ramp(kWidth, kHeight).SavePng(assets.File("ramp.png")));
    UseAssets();
    camera = &MakeCamera();
    auto& backdrop = Engine::SceneObject::Create("Backdrop");
    // 200 px at 20 px per unit: exactly the camera's view.
    auto sprite = std::make_shared<Engine::Sprite>(*app.World().GetAssets().Load<Engine::Sprite>("ramp"));
    // Set on the copy made above, so the sprite that Load returned keeps its own scale.
    sprite->PixelsPerUnit = 20;
    backdrop.AddComponent<Engine::SpriteRenderer>().SetSprite(sprite);
  }
  Engine::Camera* camera = nullptr;
};

TEST_F(PixelateRenderTest, TheCameraImageComesOutInBlocksOfFewColours) {
  auto& effect = camera->GetSceneObject().AddComponent<PixelatePostEffect>();
  // The material starts at 128, but the component's PixelSize of 20 has to win when the frame is
  // drawn.
  effect.PixelateMaterial = Pixelate(128, 4);
  effect.PixelSize = 20;  // 20 blocks across 200 pixels
  effect.ColorLevels = 4;
  app.Step();
  RenderImage frame = Capture();
  // Blocks of 10 pixels would also come out of a full-size drawing quantised afterwards; the width
  // tells the two apart.
  EXPECT_EQ(camera->PostRenderWidth(), 20) << "drawn small, not quantised at full size";
  ExpectBlocks(frame, 10, 4);
  EXPECT_NE(frame.At(5, 5), frame.At(195, 195)) << "the picture is still there";
}

TEST_F(PixelateRenderTest, WithoutAMaterialTheImageIsShownUnchangedAndChangesTakeEffectNextFrame) {
  RenderImage plain = Capture();
  auto& effect = camera->GetSceneObject().AddComponent<PixelatePostEffect>();
  RenderImage through = Capture();
  ASSERT_EQ(through.Width(), plain.Width());
  for (int y = 0; y < plain.Height(); y += 7)
    for (int x = 0; x < plain.Width(); x += 7) ASSERT_EQ(through.At(x, y), plain.At(x, y)) << x << "," << y;

  // Neither value is the component's default, so reading 128 and then 4 below shows that the
  // effect wrote its own settings into the material.
  effect.PixelateMaterial = Pixelate(1, 1);
  app.Step();
  EXPECT_FLOAT_EQ(effect.PixelateMaterial->GetFloat(PixelateShader::kPixelSize), 128);
  effect.PixelSize = 64;
  app.Step();
  EXPECT_FLOAT_EQ(effect.PixelateMaterial->GetFloat(PixelateShader::kPixelSize), 64);
  EXPECT_FLOAT_EQ(effect.PixelateMaterial->GetFloat(PixelateShader::kColorLevels), 4);

  // The reference `effect` dangles from here on; what follows asks the camera instead.
  app.World().DestroyImmediate(effect);
  EXPECT_FALSE(camera->HasPostRenderHook()) << "the camera draws plainly again";
  EXPECT_EQ(camera->PostRenderWidth(), 0);
}

}  // namespace
}  // namespace Effects
