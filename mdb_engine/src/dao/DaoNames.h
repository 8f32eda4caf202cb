// Object names of the DAO layer: Jet's naming rule and its comparison without regard to case.
//
// A table, field or index name is valid when it is well-formed UTF-8 of 1 to 64 characters,
// does not begin with a space, and holds none of "." "!" "`" "[" "]" nor a control character
// (U+0000 to U+001F). Quotes, semicolons, letters of any script are ordinary characters: the
// layer quotes every name it puts into a statement (SqlText.h), so none can change one.
//
// Two names are the same name when they are equal after simple case folding of each character
// (the C.UTF-8 locale's lower-case mapping; ASCII alone where that locale is missing), as Jet
// compares names under the general sort order: "Name", "NAME" and "name" are one name, and so
// are "Émile" and "émile".
#pragma once

#include <cstddef>
#include <string>

namespace mdb {

bool IsValidDaoName(const std::string &name);

// Throws CDaoException daoInvalidName (3125) naming the name when it is not valid.
void CheckDaoName(const std::string &name);

bool DaoNamesEqual(const std::string &a, const std::string &b);

// Characters of UTF-8 text; each byte that is not part of a well-formed character counts as
// one, so ill-formed text never counts shorter than it is.
std::size_t Utf8CharacterCount(const std::string &text);

// The name as it may appear in an error text, which must be UTF-8: each byte that is not part of
// a well-formed character becomes U+FFFD, each control character U+FFFD.
std::string PrintableName(const std::string &name);

} // namespace mdb
