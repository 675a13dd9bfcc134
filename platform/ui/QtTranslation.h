#pragma once

#include <QString>

// Qt's own texts (the standard buttons, the file dialogs) in a language of the program's choice.
namespace ui {

// Makes `locale` (such as "zh_CN") the default locale, whose formats the file dialogs show (dates,
// sizes, the MIME database's names of file types), and installs Qt's translation
// "qtbase_<locale>" from `folder` in the application, once per process: after one has been
// installed, later calls change nothing. False, silently, when the file is missing or does not
// load: Qt's texts stay English, the formats are the locale's all the same.
bool InstallQtTranslation(const QString& locale, const QString& folder);

// The folder of the translations that come with Qt.
QString QtTranslationsFolder();

}  // namespace ui
