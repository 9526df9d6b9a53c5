#pragma once
// Qt's own texts (standard buttons, file and input dialogs) in Traditional Chinese, as the rest of
// the window: Qt's translations of the system (Debian qt6-translations-l10n) and the Taiwan locale.
class QCoreApplication;

namespace morvel::ui {

/// Loads Qt's Traditional Chinese translations into `app` once; false when none are installed
/// (Qt's texts then stay English).
bool installChineseTranslations(QCoreApplication& app);

}  // namespace morvel::ui
