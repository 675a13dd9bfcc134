#include "platform/ui/WindowFront.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>

#include "platform/ui/WindowPlacement.h"

namespace ui {

namespace {

// Whether the shown modal top-level `modal` keeps the input from `window`.
bool Blocks(const QWidget* modal, const QWidget* window) {
  if (!modal || modal == window || !modal->isVisible()) return false;
  if (modal->windowModality() == Qt::ApplicationModal) return true;
  if (modal->windowModality() != Qt::WindowModal) return false;
  for (const QWidget* owner = modal->parentWidget(); owner; owner = owner->parentWidget()) {
    if (owner->window() == window) return true;
  }
  return false;
}

// Raises every box open over `window` and activates the innermost one, which takes the input;
// false when no box keeps the input from the window.
bool BoxesToFront(QWidget* window) {
  QWidget* inputBox = QApplication::activeModalWidget();
  if (!Blocks(inputBox, window)) return false;
  for (QWidget* box : QApplication::topLevelWidgets()) {
    if (box != inputBox && Blocks(box, window)) box->raise();
  }
  inputBox->raise();
  inputBox->activateWindow();
  return true;
}

// Brings the boxes of a window that is being mapped forward once more when the window is on the
// screen. The window manager may focus a window it maps, and Qt carries out an activation that
// was asked for while the window was unmapped when the window is next mapped, setting the focus
// on it directly while one of its boxes has it. Both come after the box's own activation and
// would leave the keyboard on a window that takes no input.
class BoxesToFrontWhenExposed : public QObject {
 public:
  static void Watch(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    // One watch is enough however often the window is brought forward before it shows.
    if (handle->findChild<BoxesToFrontWhenExposed*>(QString(), Qt::FindDirectChildrenOnly))
      return;
    handle->installEventFilter(new BoxesToFrontWhenExposed(window, handle));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && watched == handle_ && handle_->isExposed()) {
      handle_->removeEventFilter(this);
      if (window_) BoxesToFront(window_);
      deleteLater();
    }
    return false;
  }

 private:
  // Owned by the window's handle, so it goes with it.
  BoxesToFrontWhenExposed(QWidget* window, QWindow* handle)
      : QObject(handle), window_(window), handle_(handle) {}

  QPointer<QWidget> window_;
  QWindow* handle_;
};

}  // namespace

void BringToFront(QWidget* window) {
  if (!window) return;
  window = window->window();
  const bool onScreen = window->windowHandle() && window->windowHandle()->isExposed();
  ShowWindow(window, SW_SHOWNORMAL);
  window->raise();
  // The window manager takes the requests in the order they are made: the window is mapped and
  // raised before its boxes go above it.
  if (!BoxesToFront(window)) {
    window->activateWindow();
    return;
  }
  if (!onScreen) BoxesToFrontWhenExposed::Watch(window);
}

}  // namespace ui
