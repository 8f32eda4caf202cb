// Text that comes from outside the program (a file name, a table or field name read from a
// damaged file, a mount point, the environment) as the windows show it and the logs write it.
//
// Such text may hold anything a name or a value can hold: line breaks that would forge a log
// line, escape sequences for a terminal, bidirectional controls that show "rtl\u202egpj.dbf" as
// "rtlfbd.jpg", and markup that Qt would take for rich text (a tool tip that looks like HTML
// is rendered as HTML, and an <img> in it makes Qt read the file it names). So:
//
//  - Escaped writes every control character visibly: C0 controls, DEL, C1 controls, the line
//    and paragraph separators and the bidirectional controls become "\n", "\r", "\t" or "\xHH"
//    (below U+0100) and "\uHHHH" (above). Everything else stays as it is.
//  - ToolTip is the tool tip of such a text: escaped, then HTML-escaped inside a fixed
//    rich-text wrapper, so Qt never has to guess whether it is markup and shows it as text.
//
// Header only, Qt Core only: the DBF record reader, which has no window, uses it too.
#pragma once

#include <QString>

namespace ShownText {

// True for the characters Escaped writes as an escape.
inline bool IsControl(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) // C0, DEL, C1
        || unit == 0x2028 || unit == 0x2029               // line and paragraph separators
        || unit == 0x061C                                 // Arabic letter mark
        || unit == 0x200E || unit == 0x200F               // left-to-right and right-to-left marks
        || (unit >= 0x202A && unit <= 0x202E)             // embeddings and overrides
        || (unit >= 0x2066 && unit <= 0x2069);            // isolates
}

inline QString Escaped(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size() && !IsControl(text[at].unicode()))
        ++at;
    if (at == text.size())
        return text;
    QString escaped = text.left(at);
    for (; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        if (!IsControl(unit)) {
            escaped += text[at];
        } else if (unit == u'\n') {
            escaped += QLatin1String("\\n");
        } else if (unit == u'\r') {
            escaped += QLatin1String("\\r");
        } else if (unit == u'\t') {
            escaped += QLatin1String("\\t");
        } else if (unit < 0x100) {
            escaped += QStringLiteral("\\x%1").arg(uint{unit}, 2, 16, QLatin1Char('0'));
        } else {
            escaped += QStringLiteral("\\u%1").arg(uint{unit}, 4, 16, QLatin1Char('0'));
        }
    }
    return escaped;
}

inline QString ToolTip(const QString &text)
{
    if (text.isEmpty())
        return text; // an empty tool tip is none
    return QStringLiteral("<qt>") + Escaped(text).toHtmlEscaped() + QStringLiteral("</qt>");
}

} // namespace ShownText
