// "Vis&a nu..." in `bildsvep /c` on the headless backend: the configuration dialog goes, a
// picture of the current list comes with its sound (sounds off in the settings all the same), a
// click takes it away, Esc brings the configuration dialog back as it was.
#include <gtest/gtest.h>

#include <fstream>

#include "support/bitmap_file.h"
#include "ui/config_run.h"

using namespace config_test;
using testing_support::JsonInt;
using testing_support::TestPictureColour;

namespace {

class ShowNowRun : public ConfigDialogTest {};

std::vector<std::string> Named(const ConfigRun& r, const std::string& event) {
  return testing_support::Events(r.run, event);
}

long long Time(const std::string& line) { return JsonInt(line, "t"); }

TEST_F(ShowNowRun, ShowsAPictureOfTheCurrentListAClickEndsItAndEscBringsTheDialogBack) {
  const std::string picture = Pic("bild.bmp");
  testing_support::WriteTestBitmap(picture, 60, 40);
  std::ofstream(Pic("bild.wav"), std::ios::binary) << "RIFF";  // found, though unplayable
  const std::string ini =
      Section("PlaySounds=0\nActiveList=2\nNumEntries2=1\nEntry2_1=" + picture + "\n");
  const std::string open = "500 " + ClickOn(ConfigurationLayout(), 300) + "\n";
  ConfigRun scout = Run(ini, open, {"--for", "12000"});
  std::vector<std::string> shown = Named(scout, "preview-shown");
  ASSERT_FALSE(shown.empty()) << scout.run.stderrText;
  const long long at = Time(shown[0]), x = JsonInt(shown[0], "x"), y = JsonInt(shown[0], "y");
  EXPECT_GT(at, 500 + 4000);
  EXPECT_LE(at, 500 + 7200);
  EXPECT_EQ(JsonInt(shown[0], "width"), 60);
  EXPECT_EQ(JsonInt(shown[0], "height"), 40);

  const long long clickAt = at + 1050, escAt = at + 2050, cancelAt = at + 3050;
  std::string script = open;
  script += std::to_string(clickAt) + " click " + std::to_string(x + 30) + " " +
            std::to_string(y + 20) + "\n";
  script += std::to_string(escAt) + " key Escape\n";
  script += std::to_string(cancelAt) + " key Escape\n";
  ConfigRun r = Run(ini, script, {"--for", std::to_string(cancelAt + 1000)});
  EXPECT_TRUE(r.ended);
  std::vector<std::string> gone = Named(r, "preview-gone");
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_GT(Time(gone[0]), clickAt);
  EXPECT_LE(Time(gone[0]), clickAt + 200);
  // The sound file was looked for although sounds are off for the saver.
  std::vector<std::string> sounds = Named(r, "sound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(JsonString(sounds[0], "path"), Pic("bild.wav"));

  // The picture's pixels inside its border while it is up, over a screen without the dialog.
  const win::RECT inside{static_cast<win::LONG>(x + 1), static_cast<win::LONG>(y + 1), static_cast<win::LONG>(x + 61),
                    static_cast<win::LONG>(y + 41)};
  Region up = FrameRegion(r, static_cast<uint32_t>(at + 500), inside);
  ASSERT_EQ(up.width, 60);
  for (int py = 0; py < 40; ++py)
    for (int px = 0; px < 60; ++px)
      ASSERT_EQ(up.pixels[static_cast<size_t>(py) * 60 + px], TestPictureColour(px, py));
  // The configuration dialog: gone while the preview runs, back as it was after Esc.
  const win::RECT dialog = ConfigurationLayout().controls.at(1003);
  Region before = FrameRegion(r, 450, dialog);
  Region during = FrameRegion(r, static_cast<uint32_t>(at - 1000), dialog);
  Region after = FrameRegion(r, static_cast<uint32_t>(escAt + 200), dialog);
  EXPECT_FALSE(during == before);
  EXPECT_TRUE(after == before);
}

}  // namespace
