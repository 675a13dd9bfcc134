#pragma once

#include <QAbstractProxyModel>
#include <QString>

class QFileDialog;

// The file list of Qt's file dialog in the program's language and wide enough for it.
namespace ui {

// A proxy model for QFileDialog::setProxyModel that shows the list's sizes, types and dates in
// the default locale. Qt's file model formats sizes and dates in the system's locale, and looks
// up its names for folders and drives under a context its translations do not hold them under.
QAbstractProxyModel* NewLocalisedFileColumns(QObject* parent);

// Widens the list's size, type and date columns, which Qt sizes for English samples, to the
// widest text of their kind in the default locale: the types are the folders' and those of the
// files `filter` ("text|patterns|text|patterns") names.
void FitFileListColumns(QFileDialog& dialog, const QString& filter);

}  // namespace ui
