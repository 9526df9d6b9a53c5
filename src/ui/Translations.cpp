#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace morvel::ui {

bool installChineseTranslations(QCoreApplication& app) {
    // The host may have loaded them already; a second set would only shadow the first.
    static const char* kLoaded = "morvelChineseTranslations";
    if (app.property(kLoaded).toBool()) return true;
    const QLocale taiwan(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    QLocale::setDefault(taiwan);
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QStringLiteral("/usr/share/qt6/translations")};
    bool loaded = false;
    for (const QString& folder : folders) {
        auto* qt = new QTranslator(&app);
        if (qt->load(taiwan, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            app.installTranslator(qt);
            loaded = true;
            break;
        }
        delete qt;
    }
    app.setProperty(kLoaded, loaded);
    return loaded;
}

}  // namespace morvel::ui
