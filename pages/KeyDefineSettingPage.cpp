/*
 * Runs the button-assignment page. Loading the skin builds the rows and measures where their
 * captions fit, SetKeyData points the rows at a mode's records, and a row click in the assignable
 * mode opens a function menu. The menu's choice, relayed to OnFunctionSelected, goes through
 * Assign into the records taken at the click. The hover poll shares hoverStarted_, hoverRunning_
 * and hoverTimer_: each tick stores the cursor in polled_ and highlights the row on the mouse
 * picture, HoverPollSleep may then stop the timer, and WakeHoverPoll restarts it.
 */
#include "pages/KeyDefineSettingPage.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTimerEvent>

#include <utility>

#include "pages/AssignAProgramToExecutonDialg.h"
#include "pages/AssignAShortcutDialg.h"
#include "pages/KeyName.h"
#include "pages/KeyRowCaption.h"
#include "pages/MacroDialog.h"
#include "pages/MousePicturePage.h"
#include "pages/PageSkin.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "resources/MenuTextTable.h"
#include "resources/SkinPath.h"
#include "settings/FunctionCodes.h"
#include "settings/MacroRenumbering.h"
#include "skin/BmpMenu.h"
#include "skin/WarningDlg.h"

namespace {

using settings::tagKEYDEFINEINFO;

QString Text(MenuTextId id) { return QString::fromStdU16String(MenuText(id)); }

// The major texts lie in one run in code order, starting at MAJOR_FUN_MACRO's text; a major two
// codes past MAJOR_FUN_MACRO maps to the text two ids past that one.
MenuTextId MajorTextId(unsigned major) {
  return static_cast<MenuTextId>(static_cast<int>(MenuTextId::MAJOR_FUN_MACRO) +
                                 static_cast<int>(major) - settings::MAJOR_FUN_MACRO);
}

// The minors 2 to 25 have their texts in one run, in code order.
MenuTextId MinorTextId(unsigned minor) {
  return static_cast<MenuTextId>(static_cast<int>(MenuTextId::MINOR_FUN_MEDIA_OPEN_PLAYER) +
                                 static_cast<int>(minor) - settings::MINOR_FUN_MEDIA_OPEN_PLAYER);
}

// The sub-items of the menu's items 1 to 4: media, mode, DPI and desktop keys.
struct MinorRange {
  uint8_t major;
  uint8_t first;
  uint8_t last;
};
// Each range's sub-items go under menu item range.major - MAJOR_FUN_MACRO; the media range holds
// eight minors, OPEN_PLAYER to OPEN_PLAYER + 7.
constexpr MinorRange kMinorRanges[] = {
    {settings::MAJOR_FUN_MEDIA, settings::MINOR_FUN_MEDIA_OPEN_PLAYER,
     settings::MINOR_FUN_MEDIA_OPEN_PLAYER + 7},
    {settings::MAJOR_FUN_CONFIGFILE, settings::MINOR_FUN_CONFIGFILE_CIRCLE,
     settings::MINOR_FUN_CONFIGFILE_MINUS},
    {settings::MAJOR_FUN_DPI, settings::MINOR_FUN_DPI_CIRCLE, settings::MINOR_FUN_DPI_MINUS},
    {settings::MAJOR_FUN_WINDOWS, settings::MINOR_FUN_WINDOWS_CALC,
     settings::MINOR_FUN_WINDOWS_BROWSER_FIND},
};

// The file name of a program path: the part after its last '/' or '\'.
std::u16string_view FileNameOf(std::u16string_view path) {
  // Either separator counts: u"C:\\a\\b.exe" gives u"b.exe", a path without one is its own name,
  // and a trailing separator gives an empty name.
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

CKeyDefineSettingPage::CKeyDefineSettingPage(const CINIFile& skinFile, const QString& imageFolder,
                                             const QString& section, QWidget* parent)
    : CPageDialog(Kind::Page, skinFile, imageFolder, section, parent),
      hoverSleep_(std::make_unique<HoverPollSleep>(nullptr, [] {})) {
  // Registers the page's Start and Stop with the store, through which Apply stops and restarts the
  // hover poll; the destructor unregisters it.
  macroStore_.SetHoverTimer(this);
  // The rows move on the screen with the main window.
  if (QWidget* top = window(); top != this) top->installEventFilter(this);
}

CKeyDefineSettingPage::~CKeyDefineSettingPage() {
  // The timer stops before the menu closes: CloseFunctionMenu wakes the poll, which does nothing
  // once hoverRunning_ is false.
  StopHoverTimer();
  CloseFunctionMenu();
  macroStore_.SetHoverTimer(nullptr);
}

void CKeyDefineSettingPage::SetHost(Host host) {
  KillHoverTimer();
  // The old sleeper may hold ownMotion_ as its watch and disarm it in its destructor, so it goes
  // before the watch it points at.
  hoverSleep_.reset();
  ownMotion_.reset();
  host_ = std::move(host);
  hoverSleep_ = std::make_unique<HoverPollSleep>(
      [this]() -> desktop::PointerMotionWatch* {
        if (host_.motion != nullptr) return host_.motion;
        // QCursor::pos asks Qt's X server; the watch must see that server's pointer.
        if (host_.cursor || QGuiApplication::platformName() != QLatin1String("xcb"))
          return nullptr;
        // ownMotion_ owns the created watch; declared before hoverSleep_, it is destroyed after
        // the sleeper that uses it.
        ownMotion_ = desktop::CreatePointerMotionWatch();
        return ownMotion_.get();
      },
      [this] { WakeHoverPoll(); });
  // KillHoverTimer leaves hoverStarted_ as it was, so a timer started before the host was set
  // restarts, now with the new sleeper.
  if (hoverStarted_) StartHoverTimer();
}

bool CKeyDefineSettingPage::OnInitDialog() {
  CPageDialog::OnInitDialog();
  // The store is read once here, so the macro submenu and the macro rows can show its names.
  LoadSequenceFile();
  return true;
}

bool CKeyDefineSettingPage::LoadSkin() {
  const bool loaded = CPageDialog::LoadSkin();
  const pages::PageSheets sheets = pages::PageSheets::Load(*this);
  for (int i = 0; i < kKeyCount; ++i) {
    // One digit per row: row 3 reads "KeyWindowRect_3".
    const std::u16string key = u"KeyWindowRect_" + std::u16string(1, char16_t(u'0' + i));
    const QRect face = pages::CreatePageButton(KeyButton(i), *this, key, sheets);
    // Measured on the normal face sheet, at the rectangle the row's face was cut from.
    rowTextAreas_[static_cast<size_t>(i)] = pages::MeasureRowTextArea(sheets.normal, face);
    // The rows' enter and leave events reach eventFilter, which wakes a sleeping hover poll.
    KeyButton(i).installEventFilter(this);
  }
  // The poll starts once the rows exist; on a hidden page this only records the start.
  StartHoverTimer();
  return loaded;
}

void CKeyDefineSettingPage::SetKeyData(tagKEYDEFINEINFO* keys) {
  keyData_ = keys;
  RefreshKeyTexts();
}

bool CKeyDefineSettingPage::OnCommand(ui::WPARAM, ui::LPARAM lParam) {
  // Outside the assignable mode, or with no currentMode callback, clicks are swallowed: true marks
  // the command handled.
  if (!host_.currentMode || host_.currentMode() != kAssignableMode) return true;
  // Rows are unchecked before the hit test, also when lParam names no row.
  UncheckAllKeys();
  for (int i = 0; i < kKeyCount; ++i) {
    if (lParam != ui::HandleOf(&KeyButton(i))) continue;
    // Nothing can be assigned before the main window has attached a record.
    if (keyData_ == nullptr) return true;
    currentKey_ = i;
    // The records are taken now, so a later change of keyData_ does not redirect the choice.
    targetKeys_ = keyData_;
    ShowFunctionMenu(KeyButton(i));
    return true;
  }
  return true;
}

void CKeyDefineSettingPage::ShowFunctionMenu(CBitmapBtn& row) {
  // Only one menu exists at a time; closing the old one also wakes the hover poll.
  CloseFunctionMenu();
  // The anchor is the row's bottom-left corner in screen coordinates, so the menu opens under the
  // row.
  QPoint anchor = row.mapToGlobal(QPoint(0, row.height()));

  functionMenu_ = std::make_unique<CBmpMenu>();
  const std::string folder = ImageFolder().toStdString();
  const auto path = [&folder](std::u16string_view name) {
    return QString::fromStdString(resources::SkinPath(folder, name));
  };
  functionMenu_->LoadImages(path(u"Defualt\\button_menu_n.png"), path(u"Defualt\\button_menu_o.png"),
                            path(u"Defualt\\button_menu_d.png"),
                            path(u"Defualt\\button_menu_n.png"));
  functionMenu_->LoadSubMenuImages(path(u"Defualt\\sub_menu_n.png"),
                                   path(u"Defualt\\sub_menu_o.png"),
                                   path(u"Defualt\\sub_menu_d.png"),
                                   path(u"Defualt\\sub_menu_n.png"));
  // KeepOnScreen may move the anchor so that a menu of kMenuWidth by kMenuHeight fits.
  CBmpMenu::KeepOnScreen(anchor, kMenuWidth, kMenuHeight);
  functionMenu_->SetPosition(anchor.x(), anchor.y());

  // Items are added in code order, so an item's index is major - MAJOR_FUN_MACRO, as the sub-item
  // loops below rely on.
  for (unsigned major = settings::MAJOR_FUN_MACRO; major <= settings::MAJOR_FUN_LAST; ++major) {
    functionMenu_->AddItem(Text(MajorTextId(major)), static_cast<int>(major));
  }
  for (const MinorRange& range : kMinorRanges) {
    const int item = range.major - settings::MAJOR_FUN_MACRO;
    for (unsigned minor = range.first; minor <= range.last; ++minor) {
      functionMenu_->AddSubItem(item, Text(MinorTextId(minor)), static_cast<int>(minor));
    }
  }
  // The macro submenu is filled from the store before Create builds the window.
  RefreshMacroMenuItems();
  functionMenu_->Create(this);
}

void CKeyDefineSettingPage::RefreshMacroMenuItems() {
  if (!functionMenu_) return;
  // Item 0: the macro major is the first item added in ShowFunctionMenu.
  const int item = settings::MAJOR_FUN_MACRO - settings::MAJOR_FUN_MACRO;
  functionMenu_->ClearSubItems(item);
  functionMenu_->AddSubItem(item, Text(MenuTextId::MINOR_FUN_MACRO_MANAGER),
                            settings::MINOR_FUN_MACRO_MANAGER);
  // Macro k gets minor k + MINOR_FUN_FIRST_MACRO, the offset Assign subtracts back into
  // macroIndex: k = 2 is minor MINOR_FUN_FIRST_MACRO + 2.
  const uint32_t count = settings::UsableMacroCount(macroStore_.macroStore);
  for (uint32_t k = 0; k < count; ++k) {
    functionMenu_->AddSubItem(item, ui::ToQString(settings::FieldText(macroStore_.macroStore.macros[k].name)),
                              static_cast<int>(k + settings::MINOR_FUN_FIRST_MACRO));
  }
}

void CKeyDefineSettingPage::CloseFunctionMenu() {
  if (!functionMenu_) return;
  // A menu whose window was never created is just dropped.
  if (functionMenu_->Window()) functionMenu_->DestroyWindow();
  functionMenu_.reset();
  // The highlight follows the cursor again, also when it has not moved.
  WakeHoverPoll();
}

void CKeyDefineSettingPage::UncheckAllKeys() {
  for (CBitmapBtn& row : keyButtons_) row.SetCheckState(0);
}

void CKeyDefineSettingPage::OnFunctionSelected(ui::WPARAM, ui::LPARAM lParam) {
  // Each code keeps the low eight bits of its word.
  const auto major = static_cast<uint8_t>(ui::HiWord(static_cast<uintptr_t>(lParam)));
  const auto minor = static_cast<uint8_t>(ui::LoWord(static_cast<uintptr_t>(lParam)));
  CloseFunctionMenu();
  UncheckAllKeys();
  // The timer is stopped across Assign, whose dialogs run modal loops, and started again after the
  // rows are redrawn; StartHoverTimer also wakes the poll.
  StopHoverTimer();
  // A choice is for the row clicked last, once: without a click on an attached record, or a
  // second time, it writes nothing.
  if (tagKEYDEFINEINFO* keys = std::exchange(targetKeys_, nullptr)) Assign(keys, major, minor);
  RefreshKeyTexts();
  StartHoverTimer();
}

bool CKeyDefineSettingPage::LeavesALeftButton(const tagKEYDEFINEINFO* keys,
                                              uint8_t major) const {
  for (int i = 0; i < kKeyCount; ++i) {
    // The clicked row counts with its proposed major: if it is the only left-button row and gets
    // another function, the answer is false.
    const uint8_t m = i == currentKey_ ? major : keys[i].major;
    if (m == settings::MAJOR_FUN_LEFT_MOUSE_KEY) return true;
  }
  return false;
}

// The main window, which outlives the pages: the program's Exit deletes the pages while a
// dialog opened here may still run its modal loop, and a dialog on the stack must not go with
// its parent.
QWidget* CKeyDefineSettingPage::DialogParent() {
  return parentWidget() != nullptr ? parentWidget() : this;
}

void CKeyDefineSettingPage::Assign(tagKEYDEFINEINFO* keys, uint8_t major, uint8_t minor) {
  tagKEYDEFINEINFO& row = keys[currentKey_];
  // A choice that would leave no left button opens the warning and changes nothing.
  if (!LeavesALeftButton(keys, major)) {
    CWarningDlg warning(SkinFile(), ImageFolder(), QStringLiteral("SingleKeyWarningDialog"),
                        DialogParent());
    warning.DoModal();
    return;
  }
  if (minor == settings::MINOR_FUN_MACRO_MANAGER) {
    // The manager opens on the row's macro when the row is already a macro row, else with -1.
    const int first = row.major == settings::MAJOR_FUN_MACRO ? row.macroIndex : -1;
    CMacroDialog manager(SkinFile(), ImageFolder(), QStringLiteral("MacroManagerDialog"),
                         macroStore_, first, DialogParent(), host_.editingModes,
                         host_.hookFolder);
    // The store is saved only after OK; a failed save leaves the store in memory and shows a
    // message.
    if (manager.DoModal() == ui::IDOK &&
        !settings::SaveSequenceFileAfterDeletions(macroStore_, manager.Manager().StoreDeletions(),
                                                  host_.appliedModes)) {
      // The macros stay in the store (Apply still sends them); the old files are whole.
      ui::MessageBox(DialogParent(), ui::ToQString(kSaveFailedText));
    }
    return;
  }
  if (major == settings::MAJOR_FUN_ASSIGN_SHORTCUT) {
    CAssignAShortcutDialg dialog(SkinFile(), ImageFolder(), QStringLiteral("AssignAShortcutDialg"),
                                 &row, DialogParent(), host_.hookFolder);
    // On cancel the row's codes stay; only OK sets its major and minor here.
    if (dialog.DoModal() != ui::IDOK) return;
    row.major = major;
    row.minor = minor;
    return;
  }
  if (major == settings::MAJOR_FUN_ASSIGN_PROGRAM_TO_EXECUTION) {
    CAssignAProgramToExecutonDialg dialog(SkinFile(), ImageFolder(),
                                          QStringLiteral("AssignAProgramToExecutonDialg"),
                                          ui::ToQString(settings::FieldText(row.programPath)),
                                          DialogParent());
    if (dialog.DoModal() != ui::IDOK) return;
    row.major = major;
    row.minor = minor;
    // The path is written only after OK, together with the codes.
    settings::SetFieldText(row.programPath, dialog.GetPath().toStdU16String());
    return;
  }
  if (major == settings::MAJOR_FUN_MACRO) {
    // The menu names a macro with minor 2 or above; anything else names none.
    if (minor < settings::MINOR_FUN_FIRST_MACRO) return;
    // Minor MINOR_FUN_FIRST_MACRO + 3 gives macroIndex 3, the reverse of RefreshMacroMenuItems.
    row.macroIndex = static_cast<uint8_t>(minor - settings::MINOR_FUN_FIRST_MACRO);
  }
  row.major = major;
  row.minor = minor;
}

std::u16string CKeyDefineSettingPage::GetShortcutText(uint8_t modifiers, uint8_t key) {
  std::u16string text;
  // Bit 7 drops every modifier; the rest are written in the order Shift, Ctrl, Alt, Win whatever
  // their bits, so 0x03 gives u"Shift+Ctrl+".
  if ((modifiers & 0x80) == 0) {
    if (modifiers & 0x02) text += u"Shift+";
    if (modifiers & 0x01) text += u"Ctrl+";
    if (modifiers & 0x04) text += u"Alt+";
    if (modifiers & 0x08) text += u"Win+";
  }
  // With key NO_SHORTCUT_KEY the text is the modifiers alone, or empty.
  if (key != settings::NO_SHORTCUT_KEY) text += KeyName(key);
  return text;
}

std::u16string CKeyDefineSettingPage::KeyText(const tagKEYDEFINEINFO& key) const {
  const unsigned major = key.major;
  if (major == settings::MAJOR_FUN_MACRO) {
    // An index from a file that names no macro of the store shows what the row is.
    if (key.macroIndex < settings::UsableMacroCount(macroStore_.macroStore))
      return std::u16string(settings::FieldText(macroStore_.macroStore.macros[key.macroIndex].name));
    return MenuText(MajorTextId(major));
  }
  // A major that has a range shows its minor's text, or the major's text for a minor outside the
  // range.
  for (const MinorRange& range : kMinorRanges) {
    if (range.major != major) continue;
    if (key.minor >= range.first && key.minor <= range.last) return MenuText(MinorTextId(key.minor));
    return MenuText(MajorTextId(major));
  }
  if (major == settings::MAJOR_FUN_ASSIGN_SHORTCUT)
    return GetShortcutText(key.shortcutModifiers, key.shortcutKey);
  if (major == settings::MAJOR_FUN_ASSIGN_PROGRAM_TO_EXECUTION)
    return std::u16string(FileNameOf(settings::FieldText(key.programPath)));
  // Major 0 and codes past MAJOR_FUN_LAST have no text, so the row shows an empty caption.
  if (major == 0 || major > settings::MAJOR_FUN_LAST) return {};
  return MenuText(MajorTextId(major));
}

void CKeyDefineSettingPage::RefreshKeyTexts() {
  // Nothing is drawn before SetKeyData has given records.
  if (keyData_ == nullptr) return;
  for (int i = 0; i < kKeyCount; ++i) {
    pages::SetRowCaption(KeyButton(i), QString::fromStdU16String(KeyText(keyData_[i])),
                         rowTextAreas_[static_cast<size_t>(i)]);
  }
}

void CKeyDefineSettingPage::StartHoverTimer() {
  hoverStarted_ = true;
  // On a hidden page the start is only recorded; showEvent resumes it.
  if (!isVisible()) return;
  hoverRunning_ = true;
  WakeHoverPoll();
}

void CKeyDefineSettingPage::StopHoverTimer() {
  hoverStarted_ = false;
  KillHoverTimer();
}

void CKeyDefineSettingPage::KillHoverTimer() {
  hoverRunning_ = false;
  // Forget disarms the watch and clears the last finding, so a later start cannot sleep on an old
  // poll.
  hoverSleep_->Forget();
  // hoverTimer_ is 0 while asleep as well as stopped; no timer is killed twice.
  if (hoverTimer_ == 0) return;
  killTimer(hoverTimer_);
  hoverTimer_ = 0;
}

void CKeyDefineSettingPage::WakeHoverPoll() {
  if (!hoverRunning_) return;
  // With the finding cleared, the next poll only stores it, so the timer ticks at least twice more
  // before it can sleep again.
  hoverSleep_->Forget();
  // Repeated wakes start no second timer.
  if (hoverTimer_ == 0) hoverTimer_ = startTimer(settings::TIMER_KEY_HOVER_INTERVAL_MS);
}

bool CKeyDefineSettingPage::eventFilter(QObject* watched, QEvent* event) {
  // Events are passed on to the base filter after waking, never consumed here.
  switch (event->type()) {
    case QEvent::Move:   // of the main window
    case QEvent::Enter:  // of a row, also when a program moves the pointer without a device
    case QEvent::Leave:
      WakeHoverPoll();
      break;
    default:
      break;
  }
  return CPageDialog::eventFilter(watched, event);
}

void CKeyDefineSettingPage::showEvent(QShowEvent* event) {
  CPageDialog::showEvent(event);
  // A page shown without a prior start keeps its timer off.
  if (hoverStarted_) StartHoverTimer();
}

void CKeyDefineSettingPage::hideEvent(QHideEvent* event) {
  CPageDialog::hideEvent(event);
  // hoverStarted_ stays set, so the next show restarts the poll.
  KillHoverTimer();
}

void CKeyDefineSettingPage::timerEvent(QTimerEvent* event) {
  // Other timers go to the base class.
  if (event->timerId() == hoverTimer_) {
    OnTimer(settings::TIMER_KEY_HOVER);
    return;
  }
  CPageDialog::timerEvent(event);
}

void CKeyDefineSettingPage::OnTimer(int id) {
  // Ticks reaching a hidden page do nothing.
  if (id != settings::TIMER_KEY_HOVER || !isVisible()) return;
  PollHoveredKey();
  // Asleep, the timer is killed but hoverRunning_ stays true, so WakeHoverPoll can restart it.
  if (hoverTimer_ != 0 && hoverSleep_->MaySleep(polled_)) {
    killTimer(hoverTimer_);
    hoverTimer_ = 0;
  }
}

void CKeyDefineSettingPage::PollHoveredKey() {
  // The host's cursor, when given, replaces QCursor::pos for both the finding and the hit test.
  const QPoint cursor = host_.cursor ? host_.cursor() : QCursor::pos();
  const bool menuShown = functionMenu_ && functionMenu_->Window() &&
                         functionMenu_->Window()->isVisible();
  // polled_ is filled before the hit test so that the sleeper compares every poll, including those
  // with the menu shown.
  polled_ = {cursor, mapToGlobal(QPoint(0, 0)), menuShown};
  int hovered = 0;
  for (int i = 0; i < kKeyCount; ++i) {
    CBitmapBtn& row = KeyButton(i);
    const QRect screen(row.mapToGlobal(QPoint(0, 0)), row.size());
    if (!screen.contains(cursor)) continue;
    ++hovered;
    // While the menu shows, hovering counts but leaves the picture's selection as it is.
    if (menuShown) continue;
    // Rows that overlap the cursor are selected in turn, so the last of them stays selected.
    if (host_.mousePicture) host_.mousePicture->SelectKey(static_cast<unsigned>(i));
  }
  // No row under the cursor and no menu: SelectKey(-1) is called on the picture.
  if (hovered == 0 && !menuShown && host_.mousePicture) host_.mousePicture->SelectKey(-1);
}
