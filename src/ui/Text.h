#pragma once
// UTF-8 text between the editor (std::string) and Qt (QString).
#include <QString>
#include <string>

namespace morvel::ui {

inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline QString qs(const char* s) { return QString::fromUtf8(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

}  // namespace morvel::ui
