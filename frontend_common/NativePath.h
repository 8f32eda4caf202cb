// Paths as the file system spells them.
//
// A Linux file name is a string of bytes. Most names are UTF-8, but tables from old archives
// often carry Latin-1 or code-page bytes (a "café.dbf" written as 63 61 66 E9 2E ...), which are
// not. Qt's own conversions (QFile::encodeName and decodeName, QFileInfo, QDir, QFile,
// QCoreApplication::arguments) turn such bytes into U+FFFD, and a name spelled with U+FFFD names
// no file. So the programs keep every path in a QString that loses nothing:
//
//  - PathFromNative decodes the bytes as UTF-8; each byte that is not part of a valid UTF-8
//    sequence becomes the lone surrogate U+DC80 + (byte - 0x80), U+DC80..U+DCFF. Valid UTF-8 never
//    yields a lone surrogate, so these code units mean "this raw byte" and nothing else. A name
//    that really holds U+FFFD (EF BF BD) stays U+FFFD.
//  - NativePath turns such a QString back into exactly the bytes it came from; for every path
//    that PathFromNative made, NativePath(PathFromNative(bytes)) == bytes.
//  - DisplayPath is the text to show, log or save: each kept byte shows as U+FFFD, and every
//    control character of the name (a line break, an escape, a bidirectional override: see
//    ShownText::Escaped) is written visibly, so a name can neither forge a log line nor read
//    backwards. A path whose DisplayPath differs from it is opened by the path itself, never by
//    what is shown (the path boxes keep it beside their text: KestroUtils::SetPathText).
//
// Every path the user gives or the program finds (command line, file dialogs, drops, the file
// search, the batch list) is made with PathFromNative, and every call that hands a path to the
// system (open, stat, the engine's source and target) takes NativePath of it. Plain UTF-8 paths
// are the same text either way.
//
// Header only: the DBF record reader, which links Qt Core alone, uses it as well as the
// windows; KindOfPath asks platform/FileStatus, which that reader links as well.
#pragma once

#include "frontend_common/ShownText.h"
#include "frontend_common/platform/FileStatus.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace KestroUtils {

namespace NativePathDetail {

inline constexpr char16_t kFirstKeptByte = 0xDC80; // the surrogate of byte 0x80
inline constexpr char16_t kLastKeptByte = 0xDCFF;  // ... of byte 0xFF

// The length of the valid UTF-8 sequence at bytes[at] (2 to 4) and its code point; 0 when the
// bytes there begin no valid sequence (a stray continuation byte, an overlong form, a
// surrogate, a value above U+10FFFF, a cut-off sequence).
inline int ValidSequence(const QByteArray &bytes, qsizetype at, char32_t &codePoint)
{
    const auto byteAt = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byteAt(at);
    int length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, smallest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byteAt(at + i);
        if ((next & 0xC0u) != 0x80u)
            return 0;
        value = (value << 6) | (next & 0x3Fu);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    codePoint = value;
    return length;
}

// A lone low surrogate that stands for a kept byte: not preceded by a high surrogate.
inline bool IsKeptByte(const QString &text, qsizetype at)
{
    const char16_t unit = text[at].unicode();
    return unit >= kFirstKeptByte && unit <= kLastKeptByte && (at == 0 || !text[at - 1].isHighSurrogate());
}

inline void AppendUtf8(QByteArray &out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace NativePathDetail

// The path of these bytes, every byte kept (see above).
inline QString PathFromNative(const QByteArray &bytes)
{
    using namespace NativePathDetail;
    QString path;
    path.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            path += QLatin1Char(static_cast<char>(byte));
            ++at;
            continue;
        }
        char32_t codePoint = 0;
        if (const int length = ValidSequence(bytes, at, codePoint)) {
            if (codePoint < 0x10000) {
                path += QChar(static_cast<char16_t>(codePoint));
            } else {
                path += QChar(QChar::highSurrogate(codePoint));
                path += QChar(QChar::lowSurrogate(codePoint));
            }
            at += length;
            continue;
        }
        path += QChar(static_cast<char16_t>(0xDC00 + byte));
        ++at;
    }
    return path;
}

inline QString PathFromNative(const char *bytes) { return PathFromNative(QByteArray(bytes)); }

// The bytes of a path, kept bytes given back as they were. A surrogate that stands for nothing
// (which PathFromNative never makes) becomes U+FFFD.
inline QByteArray NativePath(const QString &path)
{
    using namespace NativePathDetail;
    QByteArray bytes;
    bytes.reserve(path.size());
    for (qsizetype at = 0; at < path.size(); ++at) {
        const QChar unit = path[at];
        if (unit.isHighSurrogate() && at + 1 < path.size() && path[at + 1].isLowSurrogate()) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, path[at + 1]));
            ++at;
        } else if (IsKeptByte(path, at)) {
            bytes += static_cast<char>(unit.unicode() - 0xDC00);
        } else if (unit.isSurrogate()) {
            AppendUtf8(bytes, 0xFFFD);
        } else {
            AppendUtf8(bytes, unit.unicode());
        }
    }
    return bytes;
}

// The path as it is shown, logged and saved: each kept byte (any lone surrogate) as U+FFFD,
// control characters escaped.
inline QString DisplayPath(const QString &path)
{
    QString shown = path;
    for (qsizetype at = 0; at < shown.size(); ++at) {
        if (shown[at].isHighSurrogate() && at + 1 < shown.size() && shown[at + 1].isLowSurrogate())
            ++at; // a character above U+FFFF
        else if (shown[at].isSurrogate())
            shown[at] = QChar(QChar::ReplacementCharacter);
    }
    return ShownText::Escaped(shown);
}

// True when the path holds bytes that are not UTF-8.
inline bool HasKeptBytes(const QString &path)
{
    for (qsizetype at = 0; at < path.size(); ++at)
        if (NativePathDetail::IsKeptByte(path, at))
            return true;
    return false;
}

// What a name stands for (FileStatus::KindOf: links followed); the file is never opened, so a
// FIFO cannot block the caller. A block device is Other.
enum class PathKind { Missing, RegularFile, Other };

inline PathKind KindOfPath(const QString &path)
{
    switch (FileStatus::KindOf(NativePath(path))) {
    case FileStatus::FileKind::Missing:
        return PathKind::Missing;
    case FileStatus::FileKind::RegularFile:
        return PathKind::RegularFile;
    case FileStatus::FileKind::BlockDevice:
    case FileStatus::FileKind::Other:
        break;
    }
    return PathKind::Other;
}

// Something of that name exists (a file, a folder, a FIFO, ...; a link counts as what it names).
inline bool PathExists(const QString &path) { return KindOfPath(path) != PathKind::Missing; }

} // namespace KestroUtils
