/*
 * Checks table, field and index definitions against DAO's rules and returns what passes in the
 * form the layer stores. CheckNewField and CheckNewIndex each test one addition against the
 * definition built so far, so a field must be added before any index names it.
 * CheckStoredDefinition replays a definition read from a file through those same checks, starting
 * from an empty definition, and turns any refusal into daoUnrecognizedFormat. Every name lookup
 * ignores case through DaoNamesEqual.
 */
#include "DaoDefinitionRules.h"

#include "DaoConstants.h"
#include "DaoException.h"
#include "DaoFieldTypes.h"
#include "DaoNames.h"

namespace mdb {

namespace {

[[noreturn]] void ThrowInvalidArgument() { throw CDaoException::FromCode(daoInvalidArgument); }

// Types without a size take their fixed size, whatever is passed. For Text or Binary, 0 means the
// largest size: 0 gives kDaoMaxTextSize, 50 stays 50, and -1 or anything above the maximum is
// refused.
int32_t NormalizedSize(const DaoTypeEntry &type, int32_t size)
{
    if (!type.sized)
        return type.fixedSize;
    if (size < 0 || size > kDaoMaxTextSize)
        ThrowInvalidArgument();
    return size == 0 ? kDaoMaxTextSize : size;
}

// Bits outside kDaoKnownFieldAttributes are refused first, then AutoNumber on any type other than
// Long.
void CheckFieldAttributes(int16_t type, int32_t attributes)
{
    if ((attributes & ~kDaoKnownFieldAttributes) != 0)
        ThrowInvalidArgument();
    if ((attributes & dbAutoIncrField) != 0 && type != dbLong)
        ThrowInvalidArgument();
}

int FindIndexPosition(const DaoTableDefinition &table, const std::string &name)
{
    for (std::size_t i = 0; i < table.indexes.size(); ++i)
        if (DaoNamesEqual(table.indexes[i].m_strName, name))
            return static_cast<int>(i);
    return -1;
}

bool HasPrimaryIndex(const DaoTableDefinition &table)
{
    for (const CDaoIndexInfo &index : table.indexes)
        if (index.m_bPrimary)
            return true;
    return false;
}

} // namespace

void CheckTableAttributes(int32_t attributes)
{
    if ((attributes & ~(dbHiddenObject | dbSystemObject)) != 0)
        ThrowInvalidArgument();
}

int FindFieldPosition(const DaoTableDefinition &table, const std::string &name)
{
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        if (DaoNamesEqual(table.fields[i].m_strName, name))
            return static_cast<int>(i);
    return -1;
}

CDaoFieldInfo CheckNewField(const DaoTableDefinition &table, const CDaoFieldInfo &field)
{
    CheckDaoName(field.m_strName);
    const DaoTypeEntry *type = FindDaoFieldType(field.m_nType);
    if (!type)
        throw CDaoException::FromCode(daoInvalidFieldType);
    CheckFieldAttributes(field.m_nType, field.m_lAttributes);
    // The duplicate check comes before the count check, so a repeated name on a full table reports
    // daoDuplicateField rather than daoTooManyFields.
    if (FindFieldPosition(table, field.m_strName) >= 0)
        throw CDaoException::FromCode(daoDuplicateField);
    if (table.fields.size() >= static_cast<std::size_t>(kDaoMaxFieldsPerTable))
        throw CDaoException::FromCode(daoTooManyFields);
    CDaoFieldInfo stored = field;
    stored.m_lSize = NormalizedSize(*type, field.m_lSize);
    // Allow-zero-length on any type other than Text or Memo is dropped quietly rather than
    // refused.
    stored.m_bAllowZeroLength = field.m_bAllowZeroLength && (field.m_nType == dbText || field.m_nType == dbMemo);
    return stored;
}

CDaoIndexInfo CheckNewIndex(const DaoTableDefinition &table, const CDaoIndexInfo &index)
{
    CheckDaoName(index.m_strName);
    if (FindIndexPosition(table, index.m_strName) >= 0)
        throw CDaoException::FromCode(daoIndexExists);
    if (index.m_fieldInfos.empty())
        throw CDaoException::FromCode(daoNoFieldDefined);
    if (index.m_fieldInfos.size() > static_cast<std::size_t>(kDaoMaxFieldsPerIndex))
        ThrowInvalidArgument();
    // A table holds at most one primary index; an index that is not primary skips this test.
    if (index.m_bPrimary && HasPrimaryIndex(table))
        throw CDaoException::FromCode(daoPrimaryKeyExists);
    CDaoIndexInfo stored = index;
    for (CDaoIndexFieldInfo &field : stored.m_fieldInfos) {
        const int position = FindFieldPosition(table, field.m_strName);
        if (position < 0)
            throw CDaoException::FromCode(daoInvalidIndexField, field.m_strName);
        // The field's name is rewritten in the table's own spelling, so "NAME" in an index over
        // the field "Name" is stored as "Name".
        field.m_strName = table.fields[static_cast<std::size_t>(position)].m_strName;
    }
    stored.m_bForeign = false;
    return stored;
}

void CheckStoredDefinition(const DaoTableDefinition &table, const std::string &file)
{
    try {
        CheckDaoName(table.name);
        CheckTableAttributes(table.attributes);
        // Fields go one by one into an empty definition, so each is checked for duplicates and for
        // the field limit only against the fields before it. Indexes are checked only once every
        // field is present.
        DaoTableDefinition rebuilt;
        for (const CDaoFieldInfo &field : table.fields) {
            CDaoFieldInfo stored = CheckNewField(rebuilt, field);
            // A size that differs from its normalised value is refused. For example, a Text field
            // stored with size 0 fails here, although CheckNewField accepts 0 from a caller.
            if (stored.m_lSize != field.m_lSize) // the layer stores sizes normalised
                throw CDaoException::FromCode(daoInvalidArgument);
            rebuilt.fields.push_back(std::move(stored));
        }
        for (const CDaoIndexInfo &index : table.indexes)
            rebuilt.indexes.push_back(CheckNewIndex(rebuilt, index));
        // This runs after the loops, so a table with no fields but with an index fails in
        // CheckNewIndex first; both paths end in the same catch.
        if (table.fields.empty())
            throw CDaoException::FromCode(daoNoFieldDefined);
    } catch (const CDaoException &) {
        // The inner error number is dropped; only the file's name reaches the new text.
        throw CDaoException::FromCode(daoUnrecognizedFormat, file);
    }
}

} // namespace mdb
