// Text that comes from outside the program (a file name, a table or field name read from a
// damaged file, a mount point, the environment) as the windows show it and the logs write it.
//
// Such text may hold anything a name or a value can hold: line breaks that would forge a log
// line, escape sequences for a terminal, bidirectional controls that show "rtl\u202egpj.dbf" as
// "rtlfbd.jpg", and markup that Qt would take for rich text (a tool tip that looks like HTML
// is rendered as HTML, and an <img> in it makes Qt read the file it names). So:
//
//  - Escaped writes every control character visibly, by the rule the report tools follow too
//    (ControlCharacters.h): C0 controls, DEL, C1 controls, the line and paragraph separators
//    and the bidirectional controls become "\n", "\r", "\t" or "\xHH" (below U+0100) and
//    "\uHHHH" (above). Everything else stays as it is.
//  - ToolTip is the tool tip of such a text: escaped, then HTML-escaped inside a fixed
//    rich-text wrapper, so Qt never has to guess whether it is markup and shows it as text.
//
// Header only, Qt Core only: the DBF record reader, which has no window, uses it too.
#pragma once

#include "frontend_common/ControlCharacters.h"

#include <QString>

#include <string>

namespace ShownText {

// True for the characters Escaped writes as an escape.
inline bool IsControl(char16_t unit) { return ControlCharacters::IsControl(unit); }

inline QString Escaped(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size() && !IsControl(text[at].unicode()))
        ++at;
    if (at == text.size())
        return text;
    QString escaped = text.left(at);
    std::string escape;
    for (; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        if (!IsControl(unit)) {
            escaped += text[at];
            continue;
        }
        escape.clear();
        ControlCharacters::AppendEscape(escape, unit);
        escaped += QLatin1String(escape.data(), static_cast<qsizetype>(escape.size()));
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
