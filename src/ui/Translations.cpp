/*
 * Puts Qt's own texts into Traditional Chinese: installChineseTranslations() loads Qt's catalogue,
 * and MissingQtTexts answers for a few file dialog words from a fixed table.
 */
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace morvel::ui {

QString MissingQtTexts::translate(const char* context, const char* source, const char*, int) const {
    // Short words such as "File" may occur elsewhere in Qt, so only these two contexts are
    // answered. A null string passes the search on to the next translator.
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileSystemModel") != 0) return {};
    static const struct {
        const char* english;
        const char* chinese;
    } texts[] = {{"Folder", "資料夾"}, {"Drive", "磁碟機"}, {"File", "檔案"}, {"%1 File", "%1 檔案"},
                 {"File Folder", "檔案資料夾"}, {"Alias", "捷徑"}, {"Shortcut", "捷徑"}, {"Unknown", "未知"}};
    for (const auto& t : texts)
        if (qstrcmp(source, t.english) == 0) return QString::fromUtf8(t.chinese);
    return {};
}

bool installChineseTranslations(QCoreApplication& app) {
    // The host may have loaded them already; a second set would only shadow the first.
    static const char* kLoaded = "morvelChineseTranslations";
    // The mark is kept on the application object, so it outlasts this module.
    if (app.property(kLoaded).toBool()) return true;
    const QLocale taiwan(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    QLocale::setDefault(taiwan);
    // Qt's configured folder is tried first, and the first catalogue that loads ends the search.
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
    // A failed load stores false, so a later call tries again.
    app.setProperty(kLoaded, loaded);
    return loaded;
}

}  // namespace morvel::ui
