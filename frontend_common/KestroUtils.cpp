/*
 * Implements the shared routines declared in KestroUtils.h. Format fills KestroTypes texts in one
 * pass over the pattern: ParseConversion recognises each '%' conversion, and Convert renders the
 * next argument in order. FormatConsumedTime interprets SConsumedTimeFormat itself. The path
 * helpers keep raw names through two dynamic properties of a line edit, and they map
 * U+FFFD-decoded names back to real folder entries through FolderListing. ConfirmOverwrite keeps
 * the batch's "to all" answers in the caller's two flags, so the caller must pass the same flags
 * for each file of one batch.
 */
#include "frontend_common/KestroUtils.h"

#include "frontend_common/KestroTypes.h"
#include "frontend_common/platform/Dialogs.h"
#include "frontend_common/platform/FileStatus.h"
#include "frontend_common/platform/FolderListing.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QVariant>

#include <cstring>
#include <optional>

namespace KestroUtils {

namespace {

// One conversion of a printf-style text: "%[.precision][l]type".
struct Conversion {
    int precision = -1;   // -1: none given
    QChar type;
    qsizetype length = 0; // characters of the pattern it takes
};

// Accepts "%[.digits][l]type" with type s, d, u or n, and ignores 'l'. For "%.0n" at 0, precision
// becomes 0 and length 4. A '.' without digits, an unknown type or the pattern's end fails, and
// Format then copies the '%' literally.
bool ParseConversion(const QString &pattern, qsizetype start, Conversion &conversion)
{
    qsizetype at = start + 1; // after '%'
    if (at < pattern.size() && pattern[at] == QLatin1Char('.')) {
        ++at;
        int precision = 0;
        const qsizetype digitsStart = at;
        // At most three digits are read. In "%.1234d" the '4' becomes the type, so the parse fails
        // and the text stays as written.
        while (at < pattern.size() && pattern[at].isDigit() && at - digitsStart < 3)
            precision = precision * 10 + pattern[at++].digitValue();
        if (at == digitsStart)
            return false;
        conversion.precision = precision;
    }
    if (at < pattern.size() && pattern[at] == QLatin1Char('l'))
        ++at;
    if (at >= pattern.size())
        return false;
    const QChar type = pattern[at];
    if (type != QLatin1Char('s') && type != QLatin1Char('d') && type != QLatin1Char('u') && type != QLatin1Char('n'))
        return false;
    conversion.type = type;
    conversion.length = at - start + 1;
    return true;
}

QString ZeroPadded(qlonglong value, int digits)
{
    // The magnitude is negated as unsigned, so the lowest qlonglong does not overflow. The sign
    // goes before the zeros: -5 with 3 digits gives "-005". A precision of -1 pads nothing.
    const QString magnitude = QString::number(value < 0 ? -static_cast<qulonglong>(value) : static_cast<qulonglong>(value));
    const QString padded = magnitude.rightJustified(digits, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + padded : padded;
}

QString Convert(const Conversion &conversion, const QVariant &arg)
{
    // A missing argument arrives as an invalid QVariant and leaves an empty place.
    if (!arg.isValid())
        return {};
    switch (conversion.type.unicode()) {
    case 's':
        return arg.toString();
    case 'd':
        return ZeroPadded(arg.toLongLong(), conversion.precision);
    case 'u':
        return QString::number(arg.toULongLong()).rightJustified(conversion.precision, QLatin1Char('0'));
    case 'n': {
        // Without a precision, "%n" shows two decimals.
        const int decimals = conversion.precision < 0 ? 2 : conversion.precision;
        const bool floating = arg.typeId() == QMetaType::Double || arg.typeId() == QMetaType::Float;
        // Whole numbers with no decimals use the integer overload, so large byte counts keep every
        // digit instead of passing through double.
        if (!floating && decimals == 0)
            return QLocale().toString(arg.toLongLong());
        return QLocale().toString(arg.toDouble(), 'f', decimals);
    }
    default:
        return {};
    }
}

// The extension of one pattern or name, without its dot (FileNameParts.h).
QString ExtensionOf(const QString &name) { return ExtractFileExt(name).mid(1); }

// The number of a time field with at least `width` digits.
QString TimeField(qint64 value, qsizetype width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

QString Format(const QString &pattern, const QList<QVariant> &args)
{
    QString out;
    out.reserve(pattern.size());
    qsizetype nextArg = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != QLatin1Char('%')) {
            out += pattern[i];
            continue;
        }
        // "%%" writes one '%' and takes no argument.
        if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        Conversion conversion;
        if (!ParseConversion(pattern, i, conversion)) {
            out += pattern[i]; // not a conversion: stands as it is
            continue;
        }
        // Every conversion advances nextArg, even when its argument is missing, so later
        // conversions stay aligned with their own arguments.
        out += Convert(conversion, nextArg < args.size() ? args[nextArg] : QVariant());
        ++nextArg;
        // This moves i to the conversion's last character; the loop's ++i then steps past it.
        i += conversion.length - 1;
    }
    return out;
}

QString FormatBytes(qint64 bytes) { return QLocale().toString(static_cast<qlonglong>(bytes)); }

QString FormatConsumedTime(qint64 elapsedMs)
{
    constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;
    // A negative time counts as 0. Only the part below a day remains: 90,000,000 ms (25 h) leaves
    // 3,600,000 ms, which shows as 1 hour.
    const qint64 ms = elapsedMs < 0 ? 0 : elapsedMs % kMsPerDay;
    const qint64 hours = ms / 3'600'000;
    const qint64 minutes = ms / 60'000 % 60;
    const qint64 seconds = ms / 1000 % 60;
    const qint64 millis = ms % 1000;

    // The format's quoted words stand as they are; h, n, s and z (doubled or, for z, tripled
    // for leading zeros) are the time's fields; every other character stands as it is.
    const QString &format = KestroTypes::SConsumedTimeFormat;
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        // Quoted text is copied without its quotes, so letters such as the h of "hour(s)" are not
        // fields. An unclosed quote copies the text up to the end.
        if (c == QLatin1Char('"')) {
            const qsizetype close = format.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // A run of one letter counts as a single field. With the single letters of
        // SConsumedTimeFormat, 125031 ms gives 0, 2, 5 and 31 with no padding.
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        switch (c.unicode()) {
        case 'h': out += TimeField(hours, run >= 2 ? 2 : 1); break;
        case 'n': out += TimeField(minutes, run >= 2 ? 2 : 1); break;
        case 's': out += TimeField(seconds, run >= 2 ? 2 : 1); break;
        case 'z': out += TimeField(millis, run >= 3 ? 3 : 1); break;
        default: out += format.mid(i, run); break;
        }
        i += run;
    }
    return out;
}

QString GetFixedFileName(const QString &fileName)
{
    // "/x/data.dbf" gives "/x/data_fixed.dbf"; a name without an extension just gains "_fixed".
    return RemoveFileExt(fileName) + QStringLiteral("_fixed") + ExtractFileExt(fileName);
}


QString GetTempDir()
{
    QString dir = qEnvironmentVariable("TMPDIR");
    // A TMPDIR that is unset, empty or not a folder falls back to /tmp. The trailing '/' lets
    // callers append a file name directly.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QStringLiteral("/tmp");
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString RepairRefusal(const QString &source)
{
    if (KindOfPath(source) == PathKind::RegularFile)
        return {};
    return Format(KestroTypes::SCannotOpenFile, {DisplayPath(source)});
}

qint64 GetFileSize64(const QString &fileName)
{
    // An empty name gives 0 without asking the system. A missing file or one that is not regular
    // also gives 0, through value_or.
    if (fileName.isEmpty())
        return 0;
    return FileStatus::RegularFileSize(NativePath(fileName)).value_or(0);
}

namespace {

// The dynamic property of a line edit that keeps its path, and the one that notes that the
// edit drops it when the user types.
constexpr char kKeptPathProperty[] = "keptPath";
constexpr char kDropsKeptPathProperty[] = "dropsKeptPath";

// The entry of the folder (native bytes) whose name, decoded as Qt's
// listing decodes it, reads as `lossyName`, when exactly one does; else nothing.
std::optional<QByteArray> EntryReadingAs(const QByteArray &folder, const QString &lossyName)
{
    const std::optional<QByteArrayList> names = FolderListing::EntryNames(folder);
    if (!names)
        return std::nullopt;
    std::optional<QByteArray> found;
    for (const QByteArray &name : *names) {
        // fromUtf8 turns each invalid byte sequence into U+FFFD, so a raw name is compared in the
        // same lossy form as the name it must match.
        if (QString::fromUtf8(name) != lossyName)
            continue;
        if (found)
            return std::nullopt; // two names read alike: no way to tell which was meant
        found = name;
    }
    return found;
}

} // namespace

void SetPathText(QLineEdit *edit, const QString &path)
{
    if (edit == nullptr)
        return;
    // The textEdited connection is made once per edit, and the property records that it exists.
    // textEdited fires only on user typing, not on setText, so the setText below keeps the path
    // just stored.
    if (!edit->property(kDropsKeptPathProperty).toBool()) {
        edit->setProperty(kDropsKeptPathProperty, true);
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [edit] { edit->setProperty(kKeptPathProperty, QVariant()); });
    }
    // Kept before the text changes: the edit's change handlers read the path.
    const QString shown = DisplayPath(path);
    // Nothing is kept when the display form equals the path, and PathText then returns the text.
    edit->setProperty(kKeptPathProperty, shown != path ? QVariant(path) : QVariant());
    edit->setText(shown);
}

QString PathText(const QLineEdit *edit)
{
    if (edit == nullptr)
        return {};
    const QVariant kept = edit->property(kKeptPathProperty);
    const QString text = edit->text();
    // The kept path wins only while the text still equals its display form. Text set by other
    // code, or typed by the user, is returned as it stands.
    if (kept.isValid() && DisplayPath(kept.toString()) == text)
        return kept.toString();
    return text;
}

QString ResolveLossyPath(const QString &path)
{
    // A path without U+FFFD is returned without any system access.
    if (!path.contains(QChar(QChar::ReplacementCharacter)))
        return path;
    // "/a/b" splits into "", "a" and "b". The empty first part leaves resolved empty, so the
    // folder searched for "a" is "/", and for "b" it is "/a".
    const QStringList parts = path.split(QLatin1Char('/'));
    QByteArray resolved;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        // The folder that holds this part: "." for the first part of a relative path, "/" for
        // the first one below the root.
        const QByteArray folder = i == 0 ? QByteArray(".") : resolved.isEmpty() ? QByteArray("/") : resolved;
        if (i > 0)
            resolved += '/';
        QByteArray spelled = NativePath(part);
        // Only a part that holds U+FFFD and is missing as spelled is looked up. A real name
        // containing U+FFFD keeps its spelling.
        if (part.contains(QChar(QChar::ReplacementCharacter)) && !FileStatus::NameExists(resolved + spelled)) {
            if (std::optional<QByteArray> entry = EntryReadingAs(folder, part))
                spelled = *entry;
        }
        resolved += spelled;
    }
    return PathFromNative(resolved);
}

QString CheckBoxInfo(const QCheckBox *checkBox)
{
    // The box is dereferenced without a check, so callers must pass an existing check box.
    return checkBox->text() + QStringLiteral(": ") + (checkBox->isChecked() ? KestroTypes::SYes : KestroTypes::SNo);
}

QString GetFilterExt(const QString &filter, int index)
{
    const QList<std::pair<QString, QString>> pairs = Dialogs::FilterPairs(filter);
    if (index < 1 || index > pairs.size())
        return {};
    // Only the text before the first ';' counts: "*.dbf;*.DBF" gives "*.dbf", and ExtensionOf
    // strips the dot to give "dbf"; "*.*" gives "*".
    return ExtensionOf(pairs[index - 1].second.section(QLatin1Char(';'), 0, 0));
}

QString BufferToString(const char *buffer, int maxLen)
{
    if (buffer == nullptr || maxLen <= 0)
        return {};
    const auto limit = static_cast<size_t>(maxLen);
    // The search stops at maxLen bytes, so a buffer without a NUL is read only up to that limit.
    const void *nul = std::memchr(buffer, 0, limit);
    const size_t length = nul ? static_cast<size_t>(static_cast<const char *>(nul) - buffer) : limit;
    return QString::fromUtf8(buffer, static_cast<qsizetype>(length));
}

OverwriteAnswer ConfirmOverwrite(QWidget *parent, const QString &fileName, bool &yesToAll, bool &noToAll)
{
    // A name that does not exist is overwritten even when noToAll is set. noToAll is checked
    // before yesToAll, so it wins when both are set.
    if (!PathExists(fileName))
        return OverwriteAnswer::Overwrite;
    if (noToAll)
        return OverwriteAnswer::Skip;
    if (yesToAll)
        return OverwriteAnswer::Overwrite;
    using Dialogs::Button;
    const Button answer = Dialogs::Message(
        parent, Format(KestroTypes::SFileExistsOverwrite, {DisplayPath(ExtractFileName(fileName))}), KestroTypes::SCaptionConfirm,
        Dialogs::Icon::Question, {Button::Yes, Button::No, Button::Cancel, Button::NoToAll, Button::YesToAll});
    switch (answer) {
    case Button::Yes:
    case Button::Ok:
        return OverwriteAnswer::Overwrite;
    case Button::No:
        return OverwriteAnswer::Skip;
    case Button::NoToAll:
        noToAll = true;
        return OverwriteAnswer::Skip;
    case Button::YesToAll:
        yesToAll = true;
        return OverwriteAnswer::Overwrite;
    // Cancel, and any button not listed above, ends in Cancel.
    case Button::Cancel:
        break;
    }
    return OverwriteAnswer::Cancel;
}

QString FileKey(const QString &fileName)
{
    // An existing file gets "i<device>:<inode>", so hard links and different spellings of one file
    // share a key. Any other name gets "n" plus its cleaned absolute path. The prefixes keep the
    // two kinds of key from matching each other.
    if (const std::optional<FileStatus::FileIdentity> id = FileStatus::IdentityOf(NativePath(fileName)))
        return QStringLiteral("i%1:%2").arg(id->device).arg(id->inode);
    return QStringLiteral("n") + QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

} // namespace KestroUtils
