#pragma once
// Qt's own windows (file dialogs, standard buttons, context menus of text
// fields) take their texts from Qt's translation catalogues; without them a
// German program shows English buttons.

class QCoreApplication;

namespace kib {

// Installs Qt's German catalogue (qt_de, from Qt's translations folder) on
// the application. False when the catalogue is not installed; the program
// then runs with Qt's English texts.
bool LoadQtGermanTranslation(QCoreApplication& app);

// Makes German (Germany) the default locale, whatever the system's: dates,
// numbers and Qt's own editors show German forms also under the C locale.
void UseGermanLocale();

}  // namespace kib
