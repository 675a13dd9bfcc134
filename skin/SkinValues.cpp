/*
 * Reads one window's values from a section of the skin file and checks that the skin's windows fit
 * on a screen. Rectangles come back with each number bounded and single numbers as read. Images
 * are loaded through a path resolved in the image folder, then decoded. WindowsFitOnScreen walks
 * the fixed list of window sections, tests the size in each one's "WindowsRect", then tests the
 * progress dialog's "InMainWindowsRect".
 */
#include "skin/SkinValues.h"

#include <algorithm>
#include <cstdint>

#include "platform/ui/ImageFile.h"
#include "resources/SkinPath.h"

namespace skin {
namespace {

// The sections of the skin's pages and dialogs, each of which places its window with
// "WindowsRect".
constexpr std::u16string_view kWindowSections[] = {
    u"KeyDefineSettingPage",          u"MousePictruePage",
    u"LightSettingPage",              u"SensitivitySettingPage",
    u"AdvanceSettingPage",            u"SystemSettingPage",
    u"MacroManagerDialog",            u"AssignAShortcutDialg",
    u"AssignAProgramToExecutonDialg", u"CreateProfileDialog",
    u"ApplyProgressDialog",           u"RestoreWarningDialog",
    u"SingleKeyWarningDialog",        u"MacroListDeleteWarningDialog",
    u"MacroListRenameWarningDialog",
};

// Only the width and height are tested. A key that is missing, or gives fewer than four numbers,
// leaves them 0 and passes, and so does a negative size.
bool FitsOnScreen(const CINIFile& skinFile, std::u16string_view section,
                  std::u16string_view key) {
  int32_t v[4] = {0, 0, 0, 0};
  skinFile.GetInts(section, key, v, 4);
  return v[2] <= kMaxWindowSide && v[3] <= kMaxWindowSide;
}

}  // namespace

QRect ReadRect(const CINIFile& skinFile, const QString& section, std::u16string_view key) {
  int32_t v[4] = {0, 0, 0, 0};
  skinFile.GetInts(section.toStdU16String(), key, v, 4);
  // Each number is bounded before the QRect is built: a width of 40000 becomes 32767 and -50000
  // becomes -32767, so x + w - 1 stays well inside an int.
  for (int32_t& n : v) n = std::clamp<int32_t>(n, -kMaxSkinCoordinate, kMaxSkinCoordinate);
  return QRect(v[0], v[1], v[2], v[3]);
}

int ReadInt(const CINIFile& skinFile, const QString& section, std::u16string_view key) {
  int32_t v = 0;
  // Unlike ReadRect, the number is not bounded.
  skinFile.GetInts(section.toStdU16String(), key, &v, 1);
  return v;
}

bool WindowsFitOnScreen(const CINIFile& skinFile) {
  for (std::u16string_view section : kWindowSections) {
    if (!FitsOnScreen(skinFile, section, u"WindowsRect")) return false;
  }
  return FitsOnScreen(skinFile, u"ApplyProgressDialog", u"InMainWindowsRect");
}

QString SkinImagePath(const QString& imageFolder, const CINIFile& skinFile, const QString& section,
                      std::u16string_view key) {
  const std::u16string value = skinFile.GetString(section.toStdU16String(), key);
  if (value.empty()) return QString();
  return QString::fromStdString(resources::SkinPath(imageFolder.toStdString(), value));
}

QImage LoadSkinImage(const QString& imageFolder, const CINIFile& skinFile, const QString& section,
                     std::u16string_view key) {
  return ui::LoadImageFile(SkinImagePath(imageFolder, skinFile, section, key));
}

}  // namespace skin
