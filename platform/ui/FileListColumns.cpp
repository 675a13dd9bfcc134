#include "platform/ui/FileListColumns.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QTreeView>

#include <algorithm>

namespace ui {
namespace {

// The file list's columns in the program's language. Qt's file model formats sizes and dates in
// the system's locale, not the default one the program sets, and its names for folders and
// drives are looked up under a name Qt's translations do not hold them under: they are kept
// under the dialog's. The MIME database's names of file types already follow the default locale.
class LocalisedFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const QVariant shown = QIdentityProxyModel::data(index, role);
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid()) return shown;
    const QModelIndex source = mapToSource(index);
    switch (index.column()) {
      case kSize:
        return files->isDir(source) ? shown : QLocale().formattedDataSize(files->size(source));
      case kType: {
        const QByteArray type = shown.toString().toUtf8();
        return QCoreApplication::translate("QFileDialog", type.constData());
      }
      case kDate: {
        const QDateTime modified = files->lastModified(source);
        return modified.isValid() ? QLocale().toString(modified, QLocale::ShortFormat) : shown;
      }
      default:
        return shown;
    }
  }

 private:
  // The columns of Qt's file model.
  static constexpr int kSize = 1;
  static constexpr int kType = 2;
  static constexpr int kDate = 3;
};

}  // namespace

QAbstractProxyModel* NewLocalisedFileColumns(QObject* parent) {
  return new LocalisedFileColumns(parent);
}

// Qt's samples are English ("10/29/81 02:02PM"); the program's locale writes them wider.
void FitFileListColumns(QFileDialog& dialog, const QString& filter) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!view) return;
  QStringList patterns;
  const QStringList parts = filter.split(u'|');
  for (qsizetype i = 1; i < parts.size(); i += 2) patterns << parts[i].split(u';');
  const QLocale locale;
  const QStringList sizes = {locale.formattedDataSize(1023),
                             locale.formattedDataSize(1023 * 1024 + 1023)};
  QStringList types = {QCoreApplication::translate("QFileDialog", "Folder")};
  const QMimeDatabase mimes;
  for (const QString& pattern : patterns) {
    const QString trimmed = pattern.trimmed();
    if (!trimmed.startsWith(QStringLiteral("*.")) || trimmed.size() < 3) continue;
    const QMimeType type =
        mimes.mimeTypeForFile(u'x' + trimmed.mid(1), QMimeDatabase::MatchExtension);
    if (!type.isDefault()) types << type.comment();
  }
  const QStringList dates = {
      locale.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59)), QLocale::ShortFormat)};
  const QFontMetrics metrics(view->font());
  // The room a cell keeps on both sides of its text, and a pixel or two for rounding.
  const int margins =
      2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 2;
  QHeaderView* header = view->header();
  const QStringList* columns[] = {&sizes, &types, &dates};
  for (int column = 1; column <= 3; ++column) {
    int width = header->sectionSize(column);
    for (const QString& text : *columns[column - 1])
      width = std::max(width, metrics.horizontalAdvance(text) + margins);
    header->resizeSection(column, width);
  }
}

}  // namespace ui
