// A damaged or hostile skin costs no more memory than a screen's worth: a window larger than
// the largest screen ends the start in the skin-error box, a control larger than its window
// costs only what shows, and a mask of the most pixels an image may have, all of them fine
// holes, leaves its window rectangular. Each case starts the main window in a child process
// whose address space is limited to 2 GiB (except in sanitizer builds, whose shadow memory
// alone takes more: there the case runs in the test's own process, without the limit).
#include <sys/resource.h>

#include <QImage>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/KavrinDireZerudDlg.h"
#include "tests/app/AppFixture.h"
#include "tests/skin/HugeImages.h"

namespace apptest {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr rlim_t kAddressSpaceLimit = rlim_t(2) << 30;
// What the start may hold resident at its peak, whatever it ends in: a real skin takes about a
// tenth of it, the largest mask an image may be about a third.
constexpr long kResidentLimitKiB = 512 * 1024;

enum class Outcome {
  SkinError = 10,  // the skin-error box, then the end of the process
  Starts = 11,     // the window shown, every page skinned, an Apply run with its progress
  Other = 12,
};

const char* NameOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::SkinError: return "the skin-error box";
    case Outcome::Starts: return "a normal start";
    case Outcome::Other: return "something else";
  }
  return "?";
}

// An image file the case puts into the program folder, named by its value.
enum class Image {
  None,
  WideBackground,    // a background one pixel wider than a screen
  HugeHeader,        // a PNG whose header claims 32767 x 32767
  CheckerboardMask,  // a 1-bit mask of as many pixels as an image may have, every other a hole
};

struct BoundsCase {
  const char* name;
  const char* section;
  const char* key;
  const char* value;
  Image image;
  Outcome outcome;
};
void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

#define KDZ_HUGE "2147483647"

const BoundsCase kCases[] = {
    // Windows: each ends in the box, before anything is made from the skin.
    {"StartUpPage", "KeyDefineSettingPage", "WindowsRect", "20,116," KDZ_HUGE "," KDZ_HUGE,
     Image::None, Outcome::SkinError},
    {"LaterPage", "LightSettingPage", "WindowsRect", "20,116," KDZ_HUGE "," KDZ_HUGE, Image::None,
     Outcome::SkinError},
    {"PageHigherThanAScreen", "SystemSettingPage", "WindowsRect", "20,116,344," KDZ_HUGE,
     Image::None, Outcome::SkinError},
    {"Dialog", "MacroManagerDialog", "WindowsRect", "0,0," KDZ_HUGE "," KDZ_HUGE, Image::None,
     Outcome::SkinError},
    {"ProgressWindow", "ApplyProgressDialog", "InMainWindowsRect",
     "220,224," KDZ_HUGE "," KDZ_HUGE, Image::None, Outcome::SkinError},
    {"MainWindowWiderThanAScreen", "MainWindow", "BackGroundImage", "Wide.png",
     Image::WideBackground, Outcome::SkinError},
    {"MainWindowOfAHugeHeader", "MainWindow", "BackGroundImage", "Huge.png", Image::HugeHeader,
     Outcome::SkinError},
    // Controls and masks inside a window of a sound size: a normal start.
    {"MainWindowButton", "MainWindow", "KeyOKRect", "0,0," KDZ_HUGE "," KDZ_HUGE, Image::None,
     Outcome::Starts},
    {"PageButton", "AdvanceSettingPage", "KeyRect_125HZ", "382,166," KDZ_HUGE "," KDZ_HUGE,
     Image::None, Outcome::Starts},
    {"Slider", "SensitivitySettingPage", "Sliderbar_CPI_X_Rect", "150,346," KDZ_HUGE "," KDZ_HUGE,
     Image::None, Outcome::Starts},
    {"Marker", "LightSettingPage", "ChangeTimeRect", "150,295," KDZ_HUGE "," KDZ_HUGE,
     Image::None, Outcome::Starts},
    {"ProgressBar", "ApplyProgressDialog", "ProgressBarRect", "30,70," KDZ_HUGE "," KDZ_HUGE,
     Image::None, Outcome::Starts},
    {"CheckerboardMask", "MainWindow", "BackGroundMaskImage", "Checkerboard.bmp",
     Image::CheckerboardMask, Outcome::Starts},
};

#undef KDZ_HUGE

// `text` (an INI file) with `key` of `section` set to `value`: the first line of that key in
// the section is replaced, or the key added at the section's end.
std::string WithValue(const std::string& text, const std::string& section, const std::string& key,
                      const std::string& value) {
  std::string out;
  bool inSection = false;
  bool done = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(pos, end - pos);
    pos = end;
    if (line.starts_with("[")) {
      if (inSection && !done) {
        out += key + "=" + value + "\r\n";
        done = true;
      }
      inSection = line.starts_with("[" + section + "]");
    } else if (inSection && !done && line.starts_with(key + "=")) {
      line = key + "=" + value + "\r\n";
      done = true;
    }
    out += line;
  }
  if (inSection && !done) {
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    out += key + "=" + value + "\r\n";
  } else if (!done) {
    out += "\r\n[" + section + "]\r\n" + key + "=" + value + "\r\n";
  }
  return out;
}

bool WriteImage(Image image, const QString& path) {
  switch (image) {
    case Image::None: return true;
    case Image::WideBackground: {
      QImage wide(ui::kMaxScreenSide + 1, 16, QImage::Format_RGB32);
      wide.fill(QColor(40, 60, 80));
      return wide.save(path, "PNG");
    }
    case Image::HugeHeader: return skintest::WritePngHeader(path, 32767, 32767);
    case Image::CheckerboardMask:
      return skintest::WriteCheckerboardBmp(path, 4096, 8192);
  }
  return false;
}

// Qt's word that an image could not be made or painted on: what a failed allocation leaves
// behind when nothing crashes.
class BufferFailures {
 public:
  BufferFailures() {
    current_ = this;
    previous_ = qInstallMessageHandler(&BufferFailures::Handle);
  }
  ~BufferFailures() {
    qInstallMessageHandler(previous_);
    current_ = nullptr;
  }
  QStringList messages;

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (current_ && (text.contains(u"out of memory") || text.contains(u"engine == 0") ||
                     text.contains(u"Painter not active"))) {
      current_->messages << text;
    }
    if (current_ && current_->previous_) {
      current_->previous_(type, context, text);
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(text));
    }
  }
  static inline BufferFailures* current_ = nullptr;
  QtMessageHandler previous_ = nullptr;
};

class SkinBoundsTest : public AppFixture, public ::testing::WithParamInterface<BoundsCase> {
 protected:
  // The build's program folder with the case's Setup.ini and image; the rest is linked.
  std::string MakeProgramFolder(const BoundsCase& c) {
    namespace fs = std::filesystem;
    const fs::path folder = data / "program";
    fs::create_directories(folder);
    for (const char* entry : {"Skin", "Icons", "Defualt", "Language.xml", "Zimhook.so"}) {
      const fs::path from = fs::path(KDZ_PROGRAM_DIR) / entry;
      if (fs::exists(from)) fs::create_symlink(from, folder / entry);
    }
    const std::string skin = ReadText(std::string(KDZ_PROGRAM_DIR) + "/Setup.ini");
    WriteText((folder / "Setup.ini").string(), WithValue(skin, c.section, c.key, c.value));
    if (!WriteImage(c.image, QString::fromStdString((folder / c.value).string()))) return {};
    // The program reads the value as written.
    CINIFile written;
    written.SetFile((folder / "Setup.ini").u16string());
    const std::string section(c.section);
    const std::string key(c.key);
    if (written.GetString(std::u16string(section.begin(), section.end()),
                          std::u16string(key.begin(), key.end())) !=
        std::u16string(c.value, c.value + std::strlen(c.value)))
      return {};
    return folder.string();
  }

  // Starts the main window on the case's skin and tells how the start ended.
  Outcome Run(const BoundsCase& c, std::string& detail) {
    programFolder = MakeProgramFolder(c);
    if (programFolder.empty()) {
      detail = "the case's skin could not be written";
      return Outcome::Other;
    }
    BufferFailures failures;
    CKavrinDireZerudDlg& w = Start();
    Outcome outcome = Outcome::Other;
    if (!exits.empty()) {
      if (exits == std::vector<int>{0} && boxes == std::vector<QString>{Text(kSkinFailedText)})
        outcome = Outcome::SkinError;
    } else {
      const bool skinned = EveryPageSkinned(w);
      // Every page shown and painted, then Apply with its progress window.
      for (Button tab : {Button::Light, Button::Sensitivity, Button::Advance, Button::KeyDefine}) {
        Click(tab);
        QCoreApplication::processEvents();
      }
      Click(Button::Apply);
      QCoreApplication::processEvents();
      if (skinned && boxes.empty() && w.isVisible()) outcome = Outcome::Starts;
    }
    for (const QString& box : boxes) detail += "box: " + box.toStdString() + "\n";
    for (const QString& m : failures.messages) detail += "Qt: " + m.toStdString() + "\n";
    if (!failures.messages.empty()) outcome = Outcome::Other;
    return outcome;
  }

  // Runs the case within the address space limit and ends the process with its outcome as the
  // exit code, having said how it ended; a start that held more than kResidentLimitKiB resident
  // ends in Outcome::Other.
  [[noreturn]] void RunLimited(const BoundsCase& c) {
    const rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(int(Outcome::Other));
    std::string detail;
    Outcome outcome = Run(c, detail);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (usage.ru_maxrss > kResidentLimitKiB) outcome = Outcome::Other;
    std::fprintf(stderr, "ended in %s, at most %ld KiB resident\n%s", NameOf(outcome),
                 usage.ru_maxrss, detail.c_str());
    std::fflush(stderr);
    std::error_code ec;
    std::filesystem::remove_all(data.path(), ec);  // no destructor runs after _Exit
    std::_Exit(int(outcome));
  }
};

TEST_P(SkinBoundsTest, EndsInTheSkinErrorBoxOrANormalStartWithinTheMemoryOfAScreen) {
  const BoundsCase& c = GetParam();
  if (kSanitized) {
    std::string detail;
    EXPECT_EQ(Run(c, detail), c.outcome) << detail;
    return;
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunLimited(c), ::testing::ExitedWithCode(int(c.outcome)), "")
      << "expected " << NameOf(c.outcome);
}

INSTANTIATE_TEST_SUITE_P(HugeSizes, SkinBoundsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BoundsCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace apptest
