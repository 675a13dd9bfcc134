/*
 * Tests the program's message box and file dialog wrappers, and the Qt translation they show, by
 * driving the real Qt dialogs. An OnModal or OnFileDialog callback reads the shown dialog's state
 * into locals and then ends the dialog, so the blocking wrapper call returns; the checks run
 * afterwards. Scoped handlers stand in for the dialogs while they live, and the tests check that
 * the handler gets the call. The translation tests depend on order within the process: once zh_CN
 * is installed it stays, so ShownTexts sees English before the install and Chinese after it.
 */
#include <sys/time.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtTranslation.h"
#include "tests/platform/ui/QtTestSupport.h"

namespace {

using uitest::OnModal;

TEST(MessageBoxTest, RealBoxShowsNoTitleAndOneOkButtonAndIsWideEnoughForItsFrame) {
  // Eighty copies of one wide character: a text long enough that the box's width should come from
  // the room the text needs rather than from the minimum width.
  const QString longText(80, QChar(u'错'));
  for (const QString& shown : {QStringLiteral("配置文件错误！"), longText}) {
    QString title = "unset", text;
    QMessageBox::StandardButtons buttons;
    int width = 0, textWidth = 0;
    // The box's state is copied out while it is shown, and the box is closed with OK so that
    // ui::MessageBox returns; the values are checked after the call.
    OnModal actor([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      buttons = box->standardButtons();
      width = box->width();
      textWidth = box->fontMetrics().horizontalAdvance(box->text());
      box->button(QMessageBox::Ok)->click();
    });
    ui::MessageBox(nullptr, shown);
    // Not empty, which the X11 windows would show as the application's name.
    EXPECT_FALSE(title.isEmpty());
    // The title must hold only whitespace: it is not empty, yet trimming leaves nothing.
    EXPECT_TRUE(title.trimmed().isEmpty()) << title.toStdString();
    EXPECT_EQ(text, shown);
    EXPECT_EQ(buttons, QMessageBox::Ok);
    EXPECT_GE(width, ui::kMessageBoxMinimumWidth);
    // A long text must widen the box by more than 100 pixels past the minimum; a short text must
    // fit within the box's width.
    if (shown == longText) EXPECT_GT(width, ui::kMessageBoxMinimumWidth + 100) << "the text's room";
    else EXPECT_GT(width, textWidth);
  }
}

// Counts the times a window is blocked by a modal window.
class BlockCounter : public QObject {
 public:
  // The filter is installed for as long as the counter lives, and counting starts at zero.
  explicit BlockCounter(QWidget& window) { window.installEventFilter(this); }
  int blocked = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Returning false only counts the event; the window still receives it.
    if (event->type() == QEvent::WindowBlocked) ++blocked;
    return false;
  }
};

TEST(MessageBoxTest, BlocksOnlyTheWindowOfItsParent) {
  // The parent's window, and a window of no parent as the tray icon and its menu are.
  QWidget main;
  QWidget tray;
  main.show();
  tray.show();
  // Both cases show the box window-modal. Only a box with a parent must block the main window, and
  // neither may block the parentless tray window.
  struct Case {
    const char* name;
    QWidget* parent;
    bool mainBlocked;
  } cases[] = {
      {"parent", &main, true},
      {"no parent", nullptr, false},
  };
  for (const Case& c : cases) {
    // Fresh counters are made for each case, so blocks from the first case never count in the
    // second.
    BlockCounter mainCount(main), trayCount(tray);
    Qt::WindowModality modality = Qt::NonModal;
    OnModal actor([&](QWidget* w) {
      modality = w->windowModality();
      static_cast<QMessageBox*>(w)->accept();
    });
    ui::MessageBox(c.parent, QStringLiteral("配置文件错误！"));
    EXPECT_TRUE(actor.Ran()) << c.name;
    EXPECT_EQ(modality, Qt::WindowModal) << c.name;
    EXPECT_EQ(mainCount.blocked > 0, c.mainBlocked) << c.name;
    EXPECT_EQ(trayCount.blocked, 0) << c.name;
  }
}

TEST(MessageBoxTest, HandlerReplacesTheBoxWhileInstalled) {
  QStringList shown;
  {
    // While the handler lives, ui::MessageBox hands the text to it and shows no box. Once the
    // block ends, the third call shows a real QMessageBox, which the actor closes.
    ui::ScopedMessageBoxHandler handler([&](QWidget*, const QString& t) { shown << t; });
    ui::MessageBox(nullptr, QStringLiteral("one"));
    ui::MessageBox(nullptr, QStringLiteral("two"));
  }
  EXPECT_EQ(shown, (QStringList{"one", "two"}));
  bool real = false;
  OnModal actor([&](QWidget* w) {
    real = qobject_cast<QMessageBox*>(w) != nullptr;
    static_cast<QMessageBox*>(w)->accept();
  });
  ui::MessageBox(nullptr, QStringLiteral("three"));
  EXPECT_TRUE(real);
}

// Each description|patterns pair becomes "description (patterns)", with ';' turned into a space.
// For example, "Images|*.png;*.bmp|" gives "Images (*.png *.bmp)". An empty pair ends the list,
// and a lone description gives nothing.
TEST(FileDialogTest, BarFiltersBecomeNameFilters) {
  struct Case {
    QString bars;
    QStringList filters;
  } cases[] = {
      {"Gaming Mouse Profile(*.gmp)|*.gmp|", {"Gaming Mouse Profile(*.gmp) (*.gmp)"}},
      {"exe file(*.exe)|*.exe|", {"exe file(*.exe) (*.exe)"}},
      {"Images|*.png;*.bmp|All|*.*||", {"Images (*.png *.bmp)", "All (*.*)"}},
      {"", {}},
      {"dangling", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::NameFiltersFromBars(c.bars), c.filters);
}

// The fileTypeCombo of Qt's own dialog must show each description once, not followed again by its
// patterns, even though the name filters carry them.
TEST(FileDialogTest, TheListOfFiltersNamesEachDescriptionOnce) {
  struct Case {
    QString bars;
    QStringList shown;
  } cases[] = {
      {"所有文件(*)|*|exe file(*.exe)|*.exe|", {"所有文件(*)", "exe file(*.exe)"}},
      {"Gaming Mouse Profile(*.gmp)|*.gmp|", {"Gaming Mouse Profile(*.gmp)"}},
  };
  for (const Case& c : cases) {
    QStringList shown;
    OnModal actor([&](QWidget* w) {
      // If the combo is not found, `shown` stays empty and the comparison below fails.
      if (auto* combo = w->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
      }
      static_cast<QDialog*>(w)->reject();
    });
    ui::FileDialogOptions options;
    options.kind = ui::FileDialogOptions::Kind::Open;
    options.filter = c.bars;
    ui::GetFileName(options);
    // Joining with '|' prints each whole list as one string when they differ.
    EXPECT_EQ(shown.join(u'|').toStdString(), c.shown.join(u'|').toStdString());
  }
}

TEST(FileDialogTest, RealDialogTakesTheOptionsAndGivesTheChosenPath) {
  uitest::TempDir dir;
  dir.Write("Cfg/one.gmp", "x");
  ui::FileDialogOptions options;
  options.kind = ui::FileDialogOptions::Kind::Save;
  options.defaultExtension = ".gmp";
  options.initialName = "*.gmp";
  options.filter = "Gaming Mouse Profile(*.gmp)|*.gmp|";
  options.initialFolder = dir.File("Cfg");
  options.overwritePrompt = true;

  QString suffix, folder;
  QStringList filters;
  bool save = false, confirms = false, qts = false;
  // Held in an optional so that emplace can replace it: the first actor's life ends before the
  // second is made.
  std::optional<OnModal> actor;
  actor.emplace([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    suffix = dialog->defaultSuffix();
    folder = dialog->directory().absolutePath();
    filters = dialog->nameFilters();
    save = dialog->acceptMode() == QFileDialog::AcceptSave;
    confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    // Qt's own, in the program's language, not the desktop's.
    qts = dialog->testOption(QFileDialog::DontUseNativeDialog);
    // Selecting a file and accepting returns that path as if a user had chosen it.
    dialog->selectFile(dir.File("Cfg/two.gmp"));
    static_cast<QDialog*>(dialog)->accept();
  });
  const std::optional<QString> chosen = ui::GetFileName(options);
  // The default extension ".gmp" reaches the dialog as the suffix without its dot.
  EXPECT_EQ(suffix, "gmp");
  EXPECT_EQ(folder, dir.File("Cfg"));
  EXPECT_EQ(filters, QStringList{"Gaming Mouse Profile(*.gmp) (*.gmp)"});
  EXPECT_TRUE(save);
  EXPECT_TRUE(confirms);
  EXPECT_TRUE(qts);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, dir.File("Cfg/two.gmp"));

  // A rejected dialog gives an empty optional rather than an empty string.
  actor.emplace([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_FALSE(ui::GetFileName(options).has_value());
}

TEST(FileDialogTest, OpenDialogNeverTurnsAChosenFileIntoOneThatDoesNotExist) {
  uitest::TempDir dir;
  dir.Write("bin/tool", "x");      // a program without extension
  dir.Write("bin/game.exe", "x");
  dir.Write("bin/setup.exe", "x");
  // An existing name is returned as it is, including a program without an extension. A name that
  // is not found gets ".exe" only where that file exists, whatever fileMustExist says. Otherwise
  // it is kept, as "bin/other" is.
  struct Case {
    const char* chosen;
    bool fileMustExist;
    const char* path;  // empty: cancelled
  } cases[] = {
      {"bin/tool", true, "bin/tool"},
      {"bin/game.exe", true, "bin/game.exe"},
      // A name that is not found gets the default extension when that names a file.
      {"bin/setup", true, "bin/setup.exe"},
      {"bin/setup", false, "bin/setup.exe"},
      {"bin/other", false, "bin/other"},
  };
  for (const Case& c : cases) {
    ui::FileDialogOptions options;
    options.kind = ui::FileDialogOptions::Kind::Open;
    options.defaultExtension = ".exe";
    options.initialName = "*.exe";
    options.filter = "exe file(*.exe)|*.exe|All files(*)|*|";
    options.fileMustExist = c.fileMustExist;
    options.initialFolder = dir.File("bin");
    std::optional<OnModal> actor;
    actor.emplace([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      dialog->selectFile(dir.File(c.chosen));
      static_cast<QDialog*>(dialog)->accept();
    });
    const std::optional<QString> chosen = ui::GetFileName(options);
    ASSERT_TRUE(chosen.has_value()) << c.chosen;
    EXPECT_EQ(*chosen, dir.File(c.path)) << c.chosen;
  }
}

TEST(FileDialogTest, HandlerAnswersInsteadOfTheDialog) {
  ui::FileDialogOptions seen;
  // The handler receives the options as given, and its answer comes back from GetFileName
  // unchanged.
  ui::ScopedFileDialogHandler handler([&](const ui::FileDialogOptions& o) {
    seen = o;
    return std::optional<QString>("/tmp/x.exe");
  });
  ui::FileDialogOptions options;
  options.filter = "exe file(*.exe)|*.exe|";
  options.fileMustExist = true;
  EXPECT_EQ(ui::GetFileName(options), std::optional<QString>("/tmp/x.exe"));
  EXPECT_EQ(seen.filter, options.filter);
  EXPECT_TRUE(seen.fileMustExist);
}

// What the boxes and the file dialogs say, in the translation installed so far.
struct QtTexts {
  QString boxButton;
  QString fileTypeLabel;
  QString openButton;
};
// Shows a message box and then an Open file dialog, reading their texts under whatever translation
// is installed at the time. A field stays empty when its widget is not found.
QtTexts ShownTexts() {
  QtTexts texts;
  std::optional<OnModal> actor;
  actor.emplace([&](QWidget* w) {
    auto* box = static_cast<QMessageBox*>(w);
    texts.boxButton = box->button(QMessageBox::Ok)->text();
    box->accept();
  });
  ui::MessageBox(nullptr, QStringLiteral("配置文件错误！"));
  actor.emplace([&](QWidget* w) {
    if (auto* label = w->findChild<QLabel*>(QStringLiteral("fileTypeLabel")))
      texts.fileTypeLabel = label->text();
    if (auto* buttons = w->findChild<QDialogButtonBox*>())
      texts.openButton = buttons->button(QDialogButtonBox::Open)->text();
    static_cast<QDialog*>(w)->reject();
  });
  ui::FileDialogOptions options;
  options.kind = ui::FileDialogOptions::Kind::Open;
  ui::GetFileName(options);
  return texts;
}

TEST(QtTranslationTest, AMissingFileKeepsQtsEnglishAndQtsOwnGivesChinese) {
  uitest::TempDir empty;
  // A folder holding no .qm file: the install fails and Qt's texts stay in English.
  EXPECT_FALSE(ui::InstallQtTranslation(QStringLiteral("zh_CN"), empty.Path()));
  QtTexts texts = ShownTexts();
  EXPECT_EQ(texts.boxButton, QStringLiteral("OK"));
  EXPECT_EQ(texts.fileTypeLabel, QStringLiteral("Files of type:"));

  // The folder is streamed into the failure message, so a missing qtbase_zh_CN.qm shows where it
  // was sought.
  ASSERT_TRUE(ui::InstallQtTranslation(QStringLiteral("zh_CN"), ui::QtTranslationsFolder()))
      << "qtbase_zh_CN.qm is not in " << ui::QtTranslationsFolder().toStdString();
  texts = ShownTexts();
  EXPECT_EQ(texts.boxButton, QStringLiteral("确定"));
  EXPECT_EQ(texts.fileTypeLabel, QStringLiteral("文件类型："));
  EXPECT_EQ(texts.openButton, QStringLiteral("打开(&O)"));
  // Once per process: a second call keeps the one installed.
  EXPECT_TRUE(ui::InstallQtTranslation(QStringLiteral("zh_CN"), empty.Path()));
}

// Runs `act` on the file dialog once it shows, as OnModal does but with no time limit of its own:
// the dialog's folder is read in the background, which on a busy machine may take longer than
// OnModal allows. `act` must end the dialog.
class OnFileDialog : public QObject {
 public:
  explicit OnFileDialog(std::function<void(QFileDialog*)> act) : act_(std::move(act)) {
    // A filter on the whole application sees the Show event of every object, so it catches the
    // dialog however the dialog is made.
    qApp->installEventFilter(this);
  }
  // Removes the filter in case no file dialog was ever shown.
  ~OnFileDialog() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QFileDialog*>(watched);
    if (event->type() == QEvent::Show && dialog) {
      // Removed at the first file dialog shown, so `act` runs only once. The zero timer runs `act`
      // from the event loop after the Show event has been handled, and the dialog as context drops
      // the call if the dialog goes first.
      qApp->removeEventFilter(this);
      QTimer::singleShot(0, dialog, [this, dialog] { act_(dialog); });
    }
    return false;
  }

 private:
  std::function<void(QFileDialog*)> act_;
};

// The file list in the program's language once its translation is installed: the names of a
// folder's and of files' types, the sizes and the dates, none in English, and none cut: the
// columns are wide enough for them and the list for its columns.
TEST(QtTranslationTest, TheFileListShowsTypesSizesAndDatesInTheProgramsLanguage) {
  ASSERT_TRUE(ui::InstallQtTranslation(QStringLiteral("zh_CN"), ui::QtTranslationsFolder()));
  uitest::TempDir dir;
  // Qt's dialog keeps its columns' widths in the user's settings: this one starts afresh.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.File("settings"));
  const auto restore = qScopeGuard([] {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  });
  // Four binary bytes are expected to read as "4 字节" of unknown type. The next file, 512 bytes
  // starting with "MZ", is expected as a DOS/Windows executable.
  dir.Write("list/blob", std::string("\x00\x01\x02\xff", 4));
  dir.Write("list/game.exe", "MZ" + std::string(510, '\0'));
  QDir().mkpath(dir.File("list/sub"));
  // Enough files for a scroll bar beside the columns.
  constexpr int kMore = 40;
  for (int i = 0; i < kMore; ++i)
    dir.Write(QStringLiteral("list/f%1").arg(i, 2, 10, QChar(u'0')), "");
  const QDateTime modified(QDate(2024, 3, 7), QTime(8, 30));
  for (const char* name : {"list/blob", "list/game.exe", "list/sub"}) {
    // Access and modification times are both set to 2024-03-07 08:30 local time, so the date
    // column can be compared as "2024/3/7 08:30".
    const timeval times[2] = {{static_cast<time_t>(modified.toSecsSinceEpoch()), 0},
                              {static_cast<time_t>(modified.toSecsSinceEpoch()), 0}};
    ASSERT_EQ(utimes(dir.File(name).toLocal8Bit().constData(), times), 0) << name;
  }
  struct Row {
    QString size, type, date;
  };
  // Column 0 names the entry; then its size, type and date.
  const std::map<QString, Row> expected = {
      {"sub", {"", "文件夹", "2024/3/7 08:30"}},
      {"game.exe", {"512 字节", "DOS/Windows 可执行文件", "2024/3/7 08:30"}},
      {"blob", {"4 字节", "未知", "2024/3/7 08:30"}},
  };
  QStringList headers;
  std::map<QString, Row> shown;
  bool loaded = false;
  std::vector<std::string> cut;
  OnFileDialog actor([&](QFileDialog* w) {
    // The guard rejects the dialog however the lambda exits, a failed ASSERT included, so
    // GetFileName always returns.
    const auto end = qScopeGuard([w] { w->reject(); });
    auto* view = w->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel* model = view->model();
    const auto text = [&](int row, int column) {
      return model->index(row, column, view->rootIndex()).data().toString();
    };
    // The folder is read in the background, its entries' types after their names.
    loaded = QTest::qWaitFor(
        [&] {
          // Three named entries plus 40 files make 43 rows. Column 2, the type, must be filled in
          // every row, because types arrive after the names.
          if (model->rowCount(view->rootIndex()) != 3 + kMore) return false;
          for (int row = 0; row < 3 + kMore; ++row) {
            if (text(row, 2).isEmpty()) return false;
          }
          return true;
        },
        uitest::kWaitMs);
    for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
      headers << model->headerData(column, Qt::Horizontal).toString();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
      shown[text(row, 0)] = {text(row, 1), text(row, 2), text(row, 3)};
    // A cell's text has the section less a margin on each side, the list its viewport.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    int columns = 0;
    for (int column = 0; column < view->header()->count(); ++column) {
      const int room = view->header()->sectionSize(column) - 2 * margin;
      columns += view->header()->sectionSize(column);
      // Column 0, the names, is skipped; only size, type and date cells are measured against their
      // room.
      for (int row = 0; column > 0 && row < model->rowCount(view->rootIndex()); ++row) {
        if (view->fontMetrics().horizontalAdvance(text(row, column)) > room)
          cut.push_back(text(row, column).toStdString());
      }
    }
    // The list lays its rows out after they arrive, and then shows its scroll bar.
    if (!QTest::qWaitFor([&] { return view->verticalScrollBar()->isVisible(); }, uitest::kWaitMs))
      cut.push_back("no scroll bar: too few files");
    // Sections wider in total than the viewport leave the last column running off the visible
    // list.
    if (columns > view->viewport()->width()) cut.push_back("the list's last column");
  });
  ui::FileDialogOptions options;
  options.kind = ui::FileDialogOptions::Kind::Open;
  options.filter = "所有文件(*)|*|exe file(*.exe)|*.exe|";
  options.initialFolder = dir.File("list");
  ui::GetFileName(options);
  ASSERT_TRUE(loaded) << "the folder's entries did not show";
  EXPECT_EQ(headers.join(u'|').toStdString(), "名称|体积|类型|修改日期");
  for (const auto& [name, row] : expected) {
    // Stops if an expected entry is missing, before shown[name] would insert an empty row.
    ASSERT_TRUE(shown.count(name)) << name.toStdString();
    const Row& seen = shown[name];
    EXPECT_EQ(seen.size.toStdString(), row.size.toStdString()) << name.toStdString();
    EXPECT_EQ(seen.type.toStdString(), row.type.toStdString()) << name.toStdString();
    EXPECT_EQ(seen.date.toStdString(), row.date.toStdString()) << name.toStdString();
  }
  EXPECT_TRUE(cut.empty()) << "cut: " << testing::PrintToString(cut);
}

}  // namespace
