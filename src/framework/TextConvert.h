#pragma once

#include <QString>
#include <string>
#include <string_view>

// Engines work in bytes; the window shows them as text. Bytes that are not valid text become
// replacement characters rather than vanishing.
inline QString ToQString(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
inline std::string ToBytes(const QString& text) {
    return text.toUtf8().toStdString();
}

// Result texts hold CR LF line ends; the edit control keeps bare line feeds.
inline QString FromCrLf(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
inline QString ToCrLfText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}
