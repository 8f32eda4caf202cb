// A value as a cell of a report list shows it (TReportList in both report windows: HVN's
// records, MRV's "Recovered Objects").
//
// A value comes from a damaged file and may hold anything, also hundreds of megabytes (a memo
// or OLE field of an Access database) and characters that act (line breaks, bidirectional
// controls that turn "invoice_\u202efdp.exe" into "invoice_exe.pdf" on the screen). So:
//
//  - It is cut to what a cell can show, kShownLength characters, before anything measures or
//    draws it: a list lays out every character of a text it measures or elides, 17 ms for 64 Ki
//    characters and per cell and paint, where a few thousand take a millisecond. 4096
//    characters of average text are some 25,000 pixels wide, more than the widest column a
//    user drags on the widest screen. A value that was cut ends with kTruncatedMark. The store
//    keeps the whole value; only what is shown is cut.
//  - What is left is written with its control characters visible (ShownText::Escaped), so
//    every row keeps one line and a text shows as it is spelled.
//
// Header only, Qt Core only: MRV's report store (which has no window) reads its cells through
// it.
#pragma once

#include "frontend_common/ShownText.h"

#include <QByteArrayView>
#include <QString>

#include <algorithm>

namespace ShownCell {

// The characters (UTF-16 code units) of a value that a cell shows at most.
constexpr qsizetype kShownLength = 4096;
// The bytes of a UTF-8 value a reader needs for them: a code unit takes at most three bytes,
// the two of a surrogate pair four.
constexpr qsizetype kHeadBytes = 3 * kShownLength;
// Ends a value that was cut (as the engine's memo texts end when they do not fit).
inline const QString kTruncatedMark = QStringLiteral("(Truncated...)");

// A value as a cell shows it: its first kShownLength characters (a surrogate pair is kept or
// dropped whole) escaped, then kTruncatedMark when it had more, or when `more` says that the
// value went on after the text given.
inline QString FromText(const QString &value, bool more = false)
{
    if (value.size() <= kShownLength && !more)
        return ShownText::Escaped(value);
    qsizetype length = std::min(value.size(), kShownLength);
    if (length < value.size() && length > 0 && value.at(length - 1).isHighSurrogate())
        --length;
    return ShownText::Escaped(value.left(length)) + kTruncatedMark;
}

// The first bytes of a UTF-8 value as a cell shows it; `more`: the value has bytes after them.
// Only the first kHeadBytes count. A sequence the cut split at the end is left out, so the cut
// adds no replacement character of its own.
inline QString FromUtf8Head(QByteArrayView head, bool more)
{
    if (head.size() > kHeadBytes) {
        head = head.first(kHeadBytes);
        more = true;
    }
    if (more) {
        // Back over the continuation bytes (10xxxxxx) of the last sequence to its lead byte.
        qsizetype lead = head.size();
        while (lead > 0 && head.size() - lead < 3 && (static_cast<unsigned char>(head[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0) {
            const auto first = static_cast<unsigned char>(head[lead - 1]);
            const qsizetype needs = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
            if (needs > head.size() - lead + 1)
                head = head.first(lead - 1);
        }
    }
    return FromText(QString::fromUtf8(head), more);
}

} // namespace ShownCell
