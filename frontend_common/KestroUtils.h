// File-name, text and prompt routines both repair programs share.
//
// Paths are Linux paths: '/' is the only folder delimiter, and '\' and ':' are ordinary
// characters of a name. An extension is the text from the last '.' after the last '/'.
//
// Paths keep the bytes of names that are not UTF-8 (NativePath.h): a path is made with
// PathFromNative and reaches the system through NativePath; what is shown is DisplayPath.
// Line edits that hold a path follow one rule: the edit shows DisplayPath of the path and
// keeps the path itself beside the text (SetPathText); PathText gives the kept path while the
// edit still shows its display form, and the text as it stands once the user has typed in the
// edit (typing drops the kept path) or the text was set otherwise. For a UTF-8 path without
// control characters the text is the path, so nothing is kept.
#pragma once

#include "frontend_common/FileNameParts.h"
#include "frontend_common/NativePath.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace KestroUtils {

// Fills a printf-style text of KestroTypes or SpecConsts: "%s" takes a text, "%d" and "%u" a
// whole number, "%.2d" a whole number of at least two digits, "%.0n" a number with no
// decimals grouped in thousands by QLocale() (as in 536,870,912), "%%" a '%'. The arguments
// are used in order; a missing one leaves an empty place.
QString Format(const QString &pattern, const QList<QVariant> &args);

// A byte count as "%.0n" prints it: no decimals, grouped by QLocale().
QString FormatBytes(qint64 bytes);

// The elapsed time as the consumed-time line of a log (KestroTypes::SConsumedTimeFormat):
// "Consumed time: 0 hour(s) 2 minute(s) 5 second(s) 31 millisecond(s)." for 125031 ms. A time
// of a day or more shows only the part below one day.
QString FormatConsumedTime(qint64 elapsedMs);

// The proposed target: RemoveFileExt(fileName) + "_fixed" + the extension with its dot.
QString GetFixedFileName(const QString &fileName);


// The system's temporary folder with a trailing '/': $TMPDIR when it names a folder, else /tmp.
QString GetTempDir();

// The edit shows DisplayPath(path) and keeps the path beside it (see above).
void SetPathText(QLineEdit *edit, const QString &path);
// The path the edit holds: the kept path while the edit shows its display form, else the text.
QString PathText(const QLineEdit *edit);

// A path as a lossy listing gave it: Qt's file dialog decodes names with U+FFFD for bytes that
// are not UTF-8. Each part of the path that does not exist as spelled and holds U+FFFD becomes
// the entry of its folder whose lossy decoding reads the same, when exactly one entry does;
// a part that exists as spelled (a name that really holds U+FFFD) stays itself, and a part
// that several entries or none match stays as it is (the open then fails with the name).
QString ResolveLossyPath(const QString &path);

// The size of the file of exactly that name (no wildcard expansion: '*' and '?' are ordinary
// characters of a Linux name), 64-bit; 0 when there is no such file.
qint64 GetFileSize64(const QString &fileName);

// "caption: Yes" or "caption: No", the caption as it stands, '&' included.
QString CheckBoxInfo(const QCheckBox *checkBox);

// The extension, without its dot, of the Index-th (from 1) pattern of a '|'-separated dialog
// filter ("DBF files (*.dbf)|*.dbf|All files (*.*)|*.*": 1 gives "dbf", 2 gives "*", 0 and 3
// give ""). Only the first of several ';'-separated patterns counts.
QString GetFilterExt(const QString &filter, int index);

// The bytes of a buffer up to its first NUL, at most maxLen of them, decoded as UTF-8.
QString BufferToString(const char *buffer, int maxLen);

// The answer of the batch overwrite prompt. Cancel is an answer of its own: the batch ends
// before the file.
enum class OverwriteAnswer { Overwrite, Skip, Cancel };

// Only a regular file is repaired, on every road (the command line, "&Repair", the batch).
// The refusal of a repair of `source`: "Cannot open file %s" with the name's display form when
// the name is not a regular file now: a name that does not exist (a dangling link included), a
// folder, a FIFO, a device or a socket; "" when it is one (a link counts as what it names).
// The name is stat()ed, never opened, so a FIFO cannot block the caller (the engine's open of
// one would block for good). A file that goes after the check is the engine's to report.
QString RepairRefusal(const QString &source);

// The batch overwrite prompt: Overwrite without a prompt when no file of that name exists;
// Skip once noToAll is set (it wins over yesToAll); Overwrite once yesToAll is set; otherwise
// the five-button box "A file named '%s' already exists. Overwrite it?" with the file part of
// the name, caption "Confirm", question icon, buttons "&Yes", "&No", "Cancel", "N&o to All",
// "Yes to &All". "N&o to All" sets noToAll, "Yes to &All" sets yesToAll.
OverwriteAnswer ConfirmOverwrite(QWidget *parent, const QString &fileName, bool &yesToAll, bool &noToAll);

// What makes two names one file: the device and inode of an existing file, or else the
// cleaned absolute path as text. The two kinds of key never meet, so a name of an existing
// file and one that names nothing (such as "gone/../A.dbf" beside an existing "A.dbf") are two
// files. On Linux "A.dbf" and "a.dbf" are two files.
QString FileKey(const QString &fileName);

} // namespace KestroUtils
