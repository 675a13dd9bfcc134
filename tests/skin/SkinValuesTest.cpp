#include "skin/SkinValues.h"

#include <gtest/gtest.h>

#include "tests/skin/HugeImages.h"
#include "tests/skin/SkinFixture.h"

namespace {

using skintest::SkinFixture;

using SkinValuesTest = SkinFixture;

// Every number of a rectangle is held to what a window coordinate can hold, so that its edges
// and its moves into other coordinates stay within int.
TEST_F(SkinValuesTest, RectanglesAreHeldToTheScreensRange) {
  const struct {
    const char* value;
    QRect rect;
  } cases[] = {
      {"10, 20,30,40", QRect(10, 20, 30, 40)},
      {"32767,-32767,32767,-32767", QRect(32767, -32767, 32767, -32767)},
      {"2147483647,2147483647,2147483647,2147483647", QRect(32767, 32767, 32767, 32767)},
      {"-2147483648,99999999999,32768,-32768", QRect(-32767, 32767, 32767, -32767)},
      {"40000,5", QRect(32767, 5, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    WriteSkin(std::string("[Page]\nKeyKeyDefineSettingRect=") + c.value + "\n");
    const QRect r = skin::ReadRect(ini, "Page", u"KeyKeyDefineSettingRect");
    EXPECT_EQ(r, c.rect);
    EXPECT_EQ(qint64(r.right()), qint64(r.x()) + r.width() - 1);  // the far edge is exact
  }
}

// A window larger than the largest screen is found in whichever section places it, by its width
// or its height; a missing, smaller or negative size fits.
TEST_F(SkinValuesTest, WindowsLargerThanAScreenAreFound) {
  const struct {
    const char* section;
    const char* key;
    const char* value;
    bool fits;
  } cases[] = {
      {"KeyDefineSettingPage", "WindowsRect", "20,116,372,372", true},
      {"KeyDefineSettingPage", "WindowsRect", "20,116,2147483647,2147483647", false},
      {"LightSettingPage", "WindowsRect", "0,0,16384,16384", true},
      {"LightSettingPage", "WindowsRect", "0,0,16385,10", false},
      {"SystemSettingPage", "WindowsRect", "0,0,10,16385", false},
      {"MousePictruePage", "WindowsRect", "0,0,-2147483647,-5", true},
      {"SensitivitySettingPage", "WindowsRect", "0,0,99999", false},
      {"AdvanceSettingPage", "WindowsRect", "", true},
      {"MacroManagerDialog", "WindowsRect", "0,0,600,20000", false},
      {"AssignAShortcutDialg", "WindowsRect", "0,0,20000,222", false},
      {"AssignAProgramToExecutonDialg", "WindowsRect", "0,0,20000,222", false},
      {"CreateProfileDialog", "WindowsRect", "0,0,20000,222", false},
      {"RestoreWarningDialog", "WindowsRect", "0,0,380,20000", false},
      {"SingleKeyWarningDialog", "WindowsRect", "0,0,380,20000", false},
      {"MacroListDeleteWarningDialog", "WindowsRect", "0,0,380,20000", false},
      {"MacroListRenameWarningDialog", "WindowsRect", "0,0,380,20000", false},
      {"ApplyProgressDialog", "WindowsRect", "0,0,420,20000", false},
      {"ApplyProgressDialog", "InMainWindowsRect", "220,224,2147483647,112", false},
      {"ApplyProgressDialog", "InMainWindowsRect", "220,224,420,112", true},
      // Controls and sections that place no window of their own are no windows.
      {"MainWindow", "KeyOKRect", "0,0,2147483647,2147483647", true},
      {"LightSettingPage", "ChangeTimeRect", "0,0,2147483647,2147483647", true},
      {"NoSuchWindow", "WindowsRect", "0,0,2147483647,2147483647", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + c.key + "=" + c.value);
    WriteSkin(std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
    EXPECT_EQ(skin::WindowsFitOnScreen(ini), c.fits);
  }
}

// No skin image larger than a screen, or of more pixels than the bound in four bytes a pixel, is
// decoded, whatever its file's own depth: the windows, backgrounds and masks made from it would
// cost as much. The header's claim is enough to refuse it.
TEST_F(SkinValuesTest, ImagesLargerThanTheBoundsAreNotDecoded) {
  ASSERT_EQ(ui::kMaxScreenSide * qint64(ui::kMaxScreenSide / 8), ui::kMaxImagePixels);
  const auto solid = [](int w, int h) { return uitest::Solid(w, h, QColor(10, 20, 30)); };
  dir.Save("Skin/edge.png", solid(16384, 2));
  dir.Save("Skin/wide.png", solid(16385, 2));
  dir.Save("Skin/high.bmp", solid(2, 16385), "BMP");
  ASSERT_TRUE(skintest::WritePngHeader(dir.File("Skin/header.png"), 32767, 32767));
  // One bit a pixel: 4 MiB of file that Qt's own limit, counted in the file's depth, lets by.
  ASSERT_TRUE(skintest::WriteCheckerboardBmp(dir.File("Skin/checker.bmp"), 8192, 4096));
  ASSERT_TRUE(skintest::WriteCheckerboardBmp(dir.File("Skin/checker2.bmp"), 8192, 4097));
  const struct {
    const char* file;
    QSize size;  // invalid: not decoded
  } cases[] = {
      {"edge.png", QSize(16384, 2)},   {"wide.png", QSize()},
      {"high.bmp", QSize()},           {"header.png", QSize()},
      {"checker.bmp", QSize(8192, 4096)}, {"checker2.bmp", QSize()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteSkin(std::string("[S]\nNormalImage=Skin\\") + c.file + "\n");
    const QImage image = skin::LoadSkinImage(dir.Path(), ini, "S", u"NormalImage");
    EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.size);
  }
}

}  // namespace
