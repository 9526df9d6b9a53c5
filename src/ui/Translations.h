#pragma once
// Qt's own texts (standard buttons, file and input dialogs) in Traditional Chinese, as the rest of
// the window: Qt's translations of the system (Debian qt6-translations-l10n) and the Taiwan locale.
#include <QCoreApplication>
#include <QTranslator>

namespace morvel::ui {

/// Loads Qt's Traditional Chinese translations into `app` once; false when none are installed
/// (Qt's texts then stay English).
bool installChineseTranslations(QCoreApplication& app);

/// The few texts of Qt's file dialogs that Qt's own Traditional Chinese set leaves in English.
/// Installed while it lives (QTranslator removes itself when destroyed): the module's own code must
/// not outlive ShowForm, since the host may unload the module.
class MissingQtTexts : public QTranslator {
public:
    MissingQtTexts() { QCoreApplication::installTranslator(this); }
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation = nullptr,
                      int n = -1) const override;
};

}  // namespace morvel::ui
