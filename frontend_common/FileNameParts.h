// The parts of a file name as the programs split it: the extension is the text from the last
// '.' that follows the last '/' ("a.b/c" has none; ".dbf" is all extension). Inline, so the
// record reader, which links no window code, splits names by the same rule.
#pragma once

#include <QString>

namespace KestroUtils {

// Position of the extension's dot, or -1.
inline qsizetype ExtensionDot(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > fileName.lastIndexOf(QLatin1Char('/')) ? dot : -1;
}

// The extension with its dot (".dbf"), or "" when the name has none.
inline QString ExtractFileExt(const QString &fileName)
{
    const qsizetype dot = ExtensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot);
}

// FileName without its extension: the text before the last '.' after the last '/', or the
// name unchanged when it has none. ".dbf" gives "".
inline QString RemoveFileExt(const QString &fileName)
{
    const qsizetype dot = ExtensionDot(fileName);
    return dot < 0 ? fileName : fileName.left(dot);
}

// The name with its extension replaced by extension (given with its dot), or with extension
// added when it has none.
inline QString ChangeFileExt(const QString &fileName, const QString &extension)
{
    return RemoveFileExt(fileName) + extension;
}

// The file part of a path: the text after the last '/'.
inline QString ExtractFileName(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

} // namespace KestroUtils
