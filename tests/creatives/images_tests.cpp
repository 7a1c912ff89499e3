// A creative's pictures: read from its own folder only, bounded, decoded bottom row first; every
// file that cannot serve is refused with its reason and logged with its field.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "creatives/images.h"
#include "engine/platform/log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace orv::creatives {
namespace {

namespace fs = std::filesystem;

// A PNG of w x h pixels, rows from the top as files store them; pixel (x, y) is (x, y, 7, 255).
std::string Png(int w, int h) {
  // Red holds the column and green the row, so a test can tell which source pixel landed at an
  // index. The casts keep only the low byte, so the values repeat every 256 pixels in a wider
  // picture.
  std::vector<std::uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.insert(px.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 255});
  int length = 0;
  // The stride, w * 4, says the rows are packed without padding. The encoder hands over a heap
  // buffer, so it is copied before being freed, and by length, since PNG data contains zero bytes.
  unsigned char* bytes = stbi_write_png_to_mem(px.data(), w * 4, w, h, 4, &length);
  std::string out(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  STBIW_FREE(bytes);
  return out;
}

class CreativeFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's files; the
    // removal clears what an earlier process with the same id may have left.
    root = fs::temp_directory_path() / ("orv-creative-images-" + std::to_string(::getpid()));
    fs::remove_all(root);
    folder = root / "clip";
    fs::create_directories(folder / "ship");
    Write(root / "outside.png", Png(2, 2));  // beside the folder, not in it
  }
  void TearDown() override {
    // The logging test installs a sink that refers to a vector local to its body. Taking it out
    // here also covers a body that an ASSERT ended early.
    log::SetSink({});
    fs::remove_all(root);
  }
  static void Write(const fs::path& p, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before a loader opens it.
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  fs::path root, folder;
};

TEST_F(CreativeFolder, APictureInsideTheFolderIsDecodedBottomRowFirst) {
  Write(folder / "ship" / "hull.png", Png(3, 2));
  // Three spellings of one file: a single dot and a doubled slash do not leave the folder, so they
  // must load.
  for (const char* name : {"ship/hull.png", "./ship/hull.png", "ship//hull.png"}) {
    const ImageLoad r = LoadCreativeImage(folder, name);
    ASSERT_TRUE(r.image) << name << ": " << r.error;
    EXPECT_EQ(r.image->width, 3);
    EXPECT_EQ(r.image->height, 2);
    ASSERT_EQ(r.image->pixels.size(), 6u);
    // The file's top row is the texture's last.
    EXPECT_EQ(r.image->pixels[0].g, 1);
    // Index = row * 3 + column, rows from the bottom: index 3 starts the upper row, which is y = 0
    // in the file, and index 5 is that row's column 2.
    EXPECT_EQ(r.image->pixels[3].g, 0);
    EXPECT_EQ(r.image->pixels[5].r, 2);
    EXPECT_EQ(r.image->pixels[5].b, 7);
  }
}

TEST_F(CreativeFolder, EveryFileThatCannotServeIsRefusedWithItsReason) {
  Write(folder / "empty.png", "");
  Write(folder / "notes.png", "not a picture at all");
  const std::string png = Png(4, 4);
  // Half the file still begins with the PNG signature, so it is recognised as a picture and fails
  // only in decoding, unlike notes.png.
  Write(folder / "cut.png", png.substr(0, png.size() / 2));
  Write(folder / "wide.png", Png(kMaxImageSide + 1, 1));
  // One byte past the limit, and all zeros: the expected reason is the size, not the unknown
  // format.
  Write(folder / "huge.png", std::string(kMaxImageBytes + 1, '\0'));
  // The link sits inside the folder and its target is a valid picture, so only the place it
  // resolves to can refuse it.
  fs::create_symlink(root / "outside.png", folder / "link.png");
  fs::create_directories(folder / "gates.png");
  struct Case {
    std::string name;
    const char* reason;
  } cases[] = {
      {"", "no file named"},
      {"missing.png", "no such file in the creative's folder"},
      {"gates.png", "is a folder"},
      {"empty.png", "is empty"},
      {"notes.png", "is not a PNG or JPEG picture"},
      {"cut.png", "cannot be decoded"},
      {"wide.png", "more than 2048 pixels a side"},
      {"huge.png", "larger than"},
      {"link.png", "lies outside the creative's folder"},
      {(root / "outside.png").string(), "an absolute path is not followed"},
      {"../outside.png", "a step up"},
      {"ship/../../outside.png", "a step up"},
      {"ship\\..\\..\\outside.png", "a backslash is not followed"},
      {".", "lies outside the creative's folder"},
  };
  // Each reason is matched as a fragment, so the full message may say more.
  for (const Case& c : cases) {
    const ImageLoad r = LoadCreativeImage(folder, c.name);
    EXPECT_FALSE(r.image) << c.name;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.name << ": " << r.error;
  }
}

TEST_F(CreativeFolder, AnUnreadablePictureIsLoggedWithItsFieldAndTheRestStillLoad) {
  Write(folder / "skin.png", Png(2, 2));
  Write(folder / "gate.png", Png(4, 1));
  std::vector<std::string> lines;
  log::SetSink([&](log::Level, const std::string& line) { lines.push_back(line); });
  CreativeConfig c;
  c.Player.InsideSprite = "core.png";  // no override of the visuals: not read
  c.Player.CustomSkinPrefab = "skin.png";
  // Gates[1] names no sprite: its slot stays empty without a log line, and the results keep the
  // gates' indices.
  c.Gates.resize(3);
  c.Gates[0].Sprite = "gate.png";
  c.Gates[2].Sprite = "gone.png";
  const CreativeImages images = LoadCreativeImages(c, folder);
  EXPECT_FALSE(images.inside);
  ASSERT_TRUE(images.skin);
  ASSERT_EQ(images.gates.size(), 3u);
  ASSERT_TRUE(images.gates[0]);
  EXPECT_EQ(images.gates[0]->width, 4);
  EXPECT_FALSE(images.gates[1]);
  EXPECT_FALSE(images.gates[2]);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Gates[2].Sprite: \"gone.png\": no such file"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("the gate is drawn"), std::string::npos) << lines[0];

  // The same config is loaded again, so gone.png is reported a second time; with the override on,
  // the absent core.png adds its line ahead of it.
  lines.clear();
  c.Player.OverrideVisuals = true;
  const CreativeImages overridden = LoadCreativeImages(c, folder);
  EXPECT_FALSE(overridden.inside);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Player.InsideSprite: \"core.png\""), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace orv::creatives
