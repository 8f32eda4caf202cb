#include "dbf_repair/DBase.h"

#include "dbf_repair/Level7Values.h"
#include "dbf_repair/platform/TextDecoder.h"
#include "frontend_common/FileNameParts.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/NativePath.h"
#include "frontend_common/platform/FileStatus.h"
#include "frontend_common/platform/FolderListing.h"
#include "hvn.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QtEndian>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kTypeOffset = 11;
constexpr std::size_t kFlagsOffset = 18;
constexpr uint8_t kNullableFlag = 0x02;
constexpr std::size_t kVersionOffset = 0;
constexpr uint32_t kMemoTextSize = 255;

// The Visual FoxPro family (hvn.h): its B is a double and its V and Q are inline fields.
bool IsVisualFoxPro(uint8_t version) { return HvnIsVisualFoxProVersion(version) != 0; }

// The name of Visual FoxPro's system field of null and length bits.
constexpr char kNullFlagsName[] = "_NullFlags";

// The twin's path as found on disk by the rule of hvn.h, which the engine applies too: the
// name as spelled when it exists, else its folder's spelling of it (HvnChooseTwinSpelling over
// the names' bytes, so a name that is not UTF-8 matches only itself), else as spelled.
QString FoundOnDisk(const QString &path)
{
    if (KestroUtils::PathExists(path))
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
    const QByteArray name = KestroUtils::NativePath(path.mid(slash + 1));
    const QByteArrayList entries =
        FolderListing::EntryNames(KestroUtils::NativePath(folder)).value_or(QByteArrayList());
    std::vector<const char *> names;
    for (const QByteArray &entry : entries)
        names.push_back(entry.constData());
    const std::size_t chosen = HvnChooseTwinSpelling(name.constData(), names.data(), names.size());
    if (chosen == names.size())
        return path;
    return path.left(slash + 1) + KestroUtils::PathFromNative(entries.at(static_cast<qsizetype>(chosen)));
}

QString MemoTwin(const QString &sourceFileName, const char *extension)
{
    return FoundOnDisk(KestroUtils::ChangeFileExt(sourceFileName, QString::fromLatin1(extension)));
}

QString CannotOpen(const QString &fileName)
{
    QString text = KestroTypes::SCannotOpenFile;
    return text.replace(QStringLiteral("%s"), KestroUtils::DisplayPath(fileName));
}

// A file the report can read: a folder opens on Linux but reads nothing.
bool IsReadableFile(const TFileStream64 &stream)
{
    const FileStatus::FileKind kind = FileStatus::KindOfOpen(stream.Handle);
    return kind == FileStatus::FileKind::RegularFile || kind == FileStatus::FileKind::BlockDevice;
}

// Reads up to count bytes at the position; the number that came (0 when the seek does not
// land there).
std::size_t ReadAt(TStream64 &stream, uint64_t position, char *buffer, std::size_t count)
{
    if (position > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return 0;
    const auto at = static_cast<int64_t>(position);
    if (count == 0 || stream.Seek(at, TSeekOrigin::soBeginning) != at)
        return 0;
    const int32_t got = stream.Read(buffer, static_cast<int32_t>(count));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// Where field fieldNo of record recNo starts; FALSE when the sum leaves 64 bits.
bool FieldPosition(const TDBase &db, uint32_t recNo, int64_t fieldNo, uint64_t &position)
{
    const auto recordLength = static_cast<uint64_t>(1 + FieldEnd(db, static_cast<int64_t>(db.Fields.size()) - 1));
    const uint64_t recordStart = static_cast<uint64_t>(recNo) * recordLength;  // < 2^32 x 2^32
    const auto inRecord = static_cast<uint64_t>(1 + FieldEnd(db, fieldNo - 1));
    return !__builtin_add_overflow(static_cast<uint64_t>(db.DataOffset), recordStart, &position) &&
           !__builtin_add_overflow(position, inRecord, &position);
}

QString UpToNul(const TDBase &db, const char *bytes, std::size_t count)
{
    return db.DecodeText(bytes, static_cast<std::size_t>(std::find(bytes, bytes + count, '\0') - bytes));
}

// --- Binary values of Visual FoxPro and Harbour ------------------------------------------------

QString IntegerText(const char *bytes)
{
    return QString::number(qFromLittleEndian<int32_t>(bytes));
}

// Harbour's row version: a signed 64-bit count.
QString Integer64Text(const char *bytes)
{
    return QString::number(qFromLittleEndian<int64_t>(bytes));
}

// Currency: a 64-bit count of 1/10000 units, written exactly with four decimals.
QString CurrencyText(const char *bytes)
{
    const auto units = qFromLittleEndian<int64_t>(bytes);
    const uint64_t magnitude = units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
    const QString text = QString::number(magnitude / 10000) + QLocale().decimalPoint() +
                         QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    return units < 0 ? QLatin1Char('-') + text : text;
}

// A moment from its Julian day number and its milliseconds since midnight (more than a day's
// carry into the following days); day 0 is no moment.
QString JulianMomentText(uint64_t day, uint64_t milliseconds)
{
    if (day == 0)
        return {};
    constexpr uint64_t kDayMs = 86400000;
    const QDate date = QDate::fromJulianDay(static_cast<qint64>(day + milliseconds / kDayMs));
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(milliseconds % kDayMs));
    QString text = date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss"));
    if (time.msec() != 0)
        text += QLatin1Char('.') + time.toString(QStringLiteral("zzz"));
    return text;
}

// Date and time: the Julian day number, then the milliseconds since midnight.
QString DateTimeText(const char *bytes)
{
    if (std::all_of(bytes, bytes + 8, [](char c) { return c == ' '; }))
        return {};
    return JulianMomentText(qFromLittleEndian<uint32_t>(bytes), qFromLittleEndian<uint32_t>(bytes + 4));
}

// A double as the shortest text that reads back as the same number, in Python's repr form:
// positional from 1e-4 up to below 1e16 (always with a decimal part), else with an exponent of
// at least two digits. The decimal point is QLocale()'s.
QString DoubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char scientific[64];
    const auto end = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
    const std::string text(scientific, end);  // "-1.2345e+03", "1e+16", "0e+00"
    const bool negative = text[0] == '-';
    const std::size_t e = text.find('e');
    std::string digits = text.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(text.substr(e + 1));
    const int point = exponent + 1;  // digits before the decimal point
    const auto count = static_cast<int>(digits.size());
    const QString decimalPoint = QLocale().decimalPoint();
    QString shown;
    if (point <= -4 || point > 16) {
        shown = QString::fromLatin1(digits.substr(0, 1));
        if (count > 1)
            shown += decimalPoint + QString::fromLatin1(digits.substr(1));
        const int magnitude = std::abs(exponent);
        shown += QLatin1String(exponent < 0 ? "e-" : "e+") +
                 QStringLiteral("%1").arg(magnitude, 2, 10, QLatin1Char('0'));
    } else if (point <= 0) {
        shown = QLatin1Char('0') + decimalPoint + QString(-point, QLatin1Char('0')) + QString::fromLatin1(digits);
    } else if (point >= count) {
        shown = QString::fromLatin1(digits) + QString(point - count, QLatin1Char('0')) + decimalPoint + QLatin1Char('0');
    } else {
        const auto split = static_cast<std::size_t>(point);
        shown = QString::fromLatin1(digits.substr(0, split)) + decimalPoint + QString::fromLatin1(digits.substr(split));
    }
    return negative ? QLatin1Char('-') + shown : shown;
}

// Visual FoxPro's double: little-endian.
QString DoubleText(const char *bytes)
{
    return DoubleText(std::bit_cast<double>(qFromLittleEndian<uint64_t>(bytes)));
}

// --- dBASE level 7 binary values (Level7Values.h) ----------------------------------------------

QString Level7IntegerText(const char *bytes)
{
    const std::optional<int32_t> value = Level7Integer(bytes);
    return value ? QString::number(*value) : QString();
}

QString Level7DoubleText(const char *bytes)
{
    const std::optional<double> value = Level7Double(bytes);
    return value ? DoubleText(*value) : QString();
}

QString Level7TimestampText(const char *bytes)
{
    const std::optional<TJulianMoment> moment = Level7Timestamp(bytes);
    return moment ? JulianMomentText(static_cast<uint64_t>(moment->julianDay), moment->milliseconds) : QString();
}

// The text of a binary field (hvn.h lists them by dialect); none for a field that is no binary
// field of its dialect or has another length.
std::optional<QString> BinaryText(char type, std::size_t length, bool level7, bool visualFoxPro, const char *field)
{
    switch (type) {
    case 'I':
    case '+':
        if (length == 4)
            return level7 ? Level7IntegerText(field) : IntegerText(field);
        break;
    case 'O':
        if (level7 && length == 8)
            return Level7DoubleText(field);
        break;
    case '@':
        if (length == 8)
            return level7 ? Level7TimestampText(field) : DateTimeText(field);
        break;
    case '=':
    case 'T':
        if (!level7 && length == 8)
            return DateTimeText(field);
        break;
    case '^':
        if (!level7 && length == 8)
            return Integer64Text(field);
        break;
    case 'Y':
        if (!level7 && length == 8)
            return CurrencyText(field);
        break;
    case 'B':
        if (visualFoxPro && !level7 && length == 8)
            return DoubleText(field);
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Varbinary: every byte as two hex digits, separated by blanks.
QString HexText(const char *bytes, std::size_t count)
{
    return QString::fromLatin1(QByteArray(bytes, static_cast<qsizetype>(count)).toHex(' ').toUpper());
}

// --- Visual FoxPro varchar and varbinary -----------------------------------------------------
//
// A table with nullable or variable-length fields has the system field _NullFlags (type '0',
// sent as 'C' by the engine). Its bytes are a bit array, bit k in bit k % 8 of byte k / 8.
// The bits are given in field order: a V or Q field takes one bit, set when its value is
// shorter than the field (the field's last byte then holds the value's length); a nullable
// field (descriptor byte 18, flag 0x02) takes one bit, set when its value is NULL. A V or Q
// field that is also nullable takes both, its length bit first.

struct TVariableBits {
    bool found = false;        // the table has a _NullFlags field
    int64_t lengthBit = -1;    // index of the field's length bit, -1 when it has none
    int64_t nullBit = -1;      // index of the field's null bit, -1 when it has none
    int64_t nullFlagsField = -1;
};

bool IsNullFlagsField(const TDbfDescriptor &descriptor)
{
    return std::memcmp(descriptor.data(), kNullFlagsName, sizeof kNullFlagsName) == 0;
}

TVariableBits VariableBitsOf(const TDBase &db, int64_t fieldNo)
{
    TVariableBits bits;
    int64_t next = 0;
    for (std::size_t i = 0; i < db.Fields.size(); ++i) {
        const TDbfDescriptor &field = db.Fields[i];
        if (IsNullFlagsField(field)) {
            bits.found = true;
            bits.nullFlagsField = static_cast<int64_t>(i);
            continue;
        }
        const char type = static_cast<char>(field[kTypeOffset]);
        const bool variable = type == 'V' || type == 'Q';
        const bool nullable = (field[kFlagsOffset] & kNullableFlag) != 0;
        if (static_cast<int64_t>(i) == fieldNo) {
            bits.lengthBit = variable ? next : -1;
            bits.nullBit = nullable ? next + (variable ? 1 : 0) : -1;
        }
        next += (variable ? 1 : 0) + (nullable ? 1 : 0);
    }
    return bits;
}

bool ReadField(const TDBase &db, uint32_t recNo, int64_t fieldNo, std::vector<char> &bytes);

bool BitSet(const std::vector<char> &flags, int64_t bit)
{
    const auto byte = static_cast<std::size_t>(bit / 8);
    return bit >= 0 && byte < flags.size() && (static_cast<uint8_t>(flags[byte]) >> (bit % 8) & 1) != 0;
}

// The bytes of a V or Q value: with its length bit set, as many as the field's last byte says
// (at most the bytes before it); without it, the whole field. A NULL value has none, and so
// has a field whose _NullFlags cannot be read. Without a _NullFlags field (a table whose
// system field is lost) the field is taken without its trailing blanks and NULs.
std::optional<std::string> VariableValue(const TDBase &db, uint32_t recNo, int64_t fieldNo, const char *field,
                                         std::size_t length)
{
    const TVariableBits bits = VariableBitsOf(db, fieldNo);
    if (!bits.found) {
        while (length > 0 && (field[length - 1] == ' ' || field[length - 1] == '\0'))
            --length;
        return std::string(field, length);
    }
    std::vector<char> flags;
    if (!ReadField(db, recNo, bits.nullFlagsField, flags))
        return std::nullopt;
    if (BitSet(flags, bits.nullBit))
        return std::nullopt;
    if (BitSet(flags, bits.lengthBit) && length > 0)
        return std::string(field, std::min<std::size_t>(static_cast<uint8_t>(field[length - 1]), length - 1));
    return std::string(field, length);
}

// The bytes of one field of one record, blank-filled to its length. A field cut by the end
// of the file keeps the bytes that exist when it is a character field (the rest stays blank);
// a cut number, date, logical or binary value would be another value, and gives none. FALSE
// outside the recovered layout and for a field of which no byte exists.
bool ReadField(const TDBase &db, uint32_t recNo, int64_t fieldNo, std::vector<char> &bytes)
{
    if (!db.TableStream || recNo >= db.RecordCount || fieldNo < 0 || fieldNo >= static_cast<int64_t>(db.Fields.size()))
        return false;
    const TDbfDescriptor &descriptor = db.Fields[static_cast<std::size_t>(fieldNo)];
    const std::size_t length = HvnFieldLength(descriptor.data());
    bytes.assign(std::max<std::size_t>(length, 1), ' ');  // never empty: data() is a buffer
    uint64_t position = 0;
    if (!FieldPosition(db, recNo, fieldNo, position))
        return false;
    if (length == 0)
        return true;
    const std::size_t got = ReadAt(*db.TableStream, position, bytes.data(), length);
    return got == length || (got > 0 && static_cast<char>(descriptor[kTypeOffset]) == 'C');
}

QString MemoText(const TDBase &db, const TDbfDescriptor &descriptor, const char *field)
{
    if (!db.MemoStream)
        return {};
    char text[kMemoTextSize];
    const QByteArray memoPath = KestroUtils::NativePath(db.MemoFileName);
    ::ReadMemoText(field, descriptor.data(), db.MemoStream->Handle, static_cast<uint32_t>(db.MemoBlockSize),
                   memoPath.constData(), text, kMemoTextSize);
    return UpToNul(db, text, kMemoTextSize);
}

QString CellText(const TDBase &db, uint32_t recNo, int64_t fieldNo, char *field)
{
    const TDbfDescriptor &descriptor = db.Fields[static_cast<std::size_t>(fieldNo)];
    const auto type = static_cast<char>(descriptor[kTypeOffset]);
    const std::size_t length = HvnFieldLength(descriptor.data());
    const bool visualFoxPro = IsVisualFoxPro(db.Header[kVersionOffset]);
    const bool level7 = HvnIsLevel7Descriptor(descriptor.data()) != 0;
    if (const std::optional<QString> text = BinaryText(type, length, level7, visualFoxPro, field))
        return *text;
    if (visualFoxPro && (type == 'V' || type == 'Q')) {
        const std::optional<std::string> value = VariableValue(db, recNo, fieldNo, field, length);
        if (!value)
            return {};
        return type == 'V' ? db.DecodeText(value->data(), value->size()) : HexText(value->data(), value->size());
    }
    if (IsMemoField(db, descriptor))
        return MemoText(db, descriptor, field);
    ::RepairFieldValue(field, descriptor.data(), db.Options);
    return UpToNul(db, field, length);
}

} // namespace

// --- TDBase ----------------------------------------------------------------------------------

TDBase::TDBase() = default;

TDBase::~TDBase() = default;

void TDBase::AddField(const uint8_t *descriptor32)
{
    TDbfDescriptor copy{};
    std::copy_n(descriptor32, HVN_DESCRIPTOR_SIZE, copy.begin());
    Fields.push_back(copy);
}

void TDBase::SetRecordArea(const uint8_t *area12)
{
    static_assert(HVN_RECORD_AREA_SIZE == 8 + 4);
    DataOffset = qFromLittleEndian<int64_t>(area12);
    RecordCount = qFromLittleEndian<uint32_t>(area12 + 8);
}

bool TDBase::OpenTable(const QString &fileName, uint16_t mode)
{
    TableStream.reset();
    Header.fill(0);
    try {
        auto stream = std::make_unique<TFileStream64>(fileName, mode);
        if (IsReadableFile(*stream)) {
            stream->Seek(int64_t{0}, TSeekOrigin::soBeginning);
            stream->Read(Header.data(), static_cast<int32_t>(Header.size()));
            TableStream = std::move(stream);
            m_tableOpenError.clear();
            return true;
        }
    } catch (const std::exception &) {
        // The open error below says it.
    }
    Header.fill(0);
    m_tableOpenError = CannotOpen(fileName);
    return false;
}

void TDBase::CloseTable()
{
    TableStream.reset();
    Header.fill(0);
    m_tableOpenError.clear();
}

bool TDBase::OpenMemo(const QString &fileName, uint16_t mode)
{
    CloseMemo();
    try {
        auto stream = std::make_unique<TFileStream64>(fileName, mode);
        if (IsReadableFile(*stream)) {
            MemoStream = std::move(stream);
            MemoFileName = fileName;
            MemoBlockSize = GetMemoBlockSize(fileName, MemoStream.get());
            return true;
        }
    } catch (const std::exception &) {
        // The open error below says it.
    }
    m_memoOpenError = CannotOpen(fileName);
    return false;
}

void TDBase::CloseMemo()
{
    MemoStream.reset();
    MemoFileName.clear();
    MemoBlockSize = kDbtBlockSize;
    m_memoOpenError.clear();
}

QString TDBase::OpenError() const
{
    QStringList lines;
    for (const QString &error : {m_tableOpenError, m_memoOpenError}) {
        if (!error.isEmpty())
            lines << error;
    }
    return lines.join(QLatin1Char('\n'));
}

QString TDBase::DecodeText(const char *bytes, std::size_t count) const
{
    if (!m_decoder || m_decoder->Mark() != CodePageMark())
        m_decoder = std::make_unique<TTextDecoder>(CodePageMark());
    return m_decoder->Decode(bytes, count);
}

// --- Routines of the unit ------------------------------------------------------------------------

bool IsDbtMemo(const QString &sourceFileName, const TDbfHeader &header)
{
    if (KestroUtils::PathExists(MemoTwin(sourceFileName, ".DBT")))
        return true;
    if (KestroUtils::PathExists(MemoTwin(sourceFileName, ".FPT")))
        return false;
    return HvnKeepsFptMemo(header[kVersionOffset]) == 0;
}

QString GetMemoFileName(const QString &sourceFileName, const TDbfHeader &header)
{
    return MemoTwin(sourceFileName, IsDbtMemo(sourceFileName, header) ? ".DBT" : ".FPT");
}

bool IsDbtFile(const QString &memoFileName)
{
    return KestroUtils::ExtractFileExt(memoFileName).toUpper() != QStringLiteral(".FPT");
}

void ReverseBytes(uint8_t *buffer, std::size_t count) { std::reverse(buffer, buffer + count); }

int32_t GetMemoBlockSize(const QString &memoFileName, TStream64 *memoStream)
{
    const bool dbt = IsDbtFile(memoFileName);
    const int32_t standard = dbt ? kDbtBlockSize : kFptBlockSize;
    if (!memoStream)
        return standard;
    uint8_t head[512] = {};
    memoStream->Seek(int64_t{0}, TSeekOrigin::soBeginning);
    const int32_t got = memoStream->Read(head, static_cast<int32_t>(sizeof head));
    uint16_t stated = 0;
    if (dbt && got >= 22) {
        stated = qFromLittleEndian<uint16_t>(head + 20);
    } else if (!dbt && got >= 8) {
        stated = qFromBigEndian<uint16_t>(head + 6);  // big-endian in FPT files
    }
    return stated != 0 ? stated : standard;
}

bool IsMemoField(const TDBase &db, const TDbfDescriptor &descriptor)
{
    return HvnIsMemoType(descriptor[kTypeOffset], IsVisualFoxPro(db.Header[kVersionOffset])) != 0;
}

bool NeedsMemoFile(const TDBase &db)
{
    return std::any_of(db.Fields.begin(), db.Fields.end(),
                       [&db](const TDbfDescriptor &field) { return IsMemoField(db, field); });
}

int64_t FieldEnd(const TDBase &db, int64_t index)
{
    const int64_t last = std::min(index, static_cast<int64_t>(db.Fields.size()) - 1);
    int64_t end = 0;
    for (int64_t i = 0; i <= last; ++i)
        end += HvnFieldLength(db.Fields[static_cast<std::size_t>(i)].data());
    return end;
}

QString GetFieldText(const TDBase &db, uint32_t recNo, int64_t fieldNo)
{
    std::vector<char> field;
    if (!ReadField(db, recNo, fieldNo, field))
        return {};
    return CellText(db, recNo, fieldNo, field.data());
}

QString DecodeDbfText(const char *bytes, std::size_t count, uint8_t codePageMark)
{
    return TTextDecoder(codePageMark).Decode(bytes, count);
}
