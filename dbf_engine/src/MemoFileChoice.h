// Which memo file belongs to a table: the ".DBT" twin when it exists, else the ".FPT" twin
// when it exists, else the kind the table's version byte names.
//
// Windows tables come with x.dbt as often as X.DBT: a twin that does not exist as spelled is
// looked up in its folder by the rule of hvn.h (ASCII letters without regard to case, the
// first spelling in byte order), which the DBF program's reader applies too, and the file
// found is the one used.
#pragma once

#include "DbfHeader.h"

#include <string>

namespace dbf {

// The name exists, as a file or a folder. Characters such as '*' and '?' are ordinary
// characters of a Linux name, so they are not taken as a pattern.
bool FileExists(const std::string &path);

// TRUE for ".DBT", FALSE for ".FPT".
bool ChooseMemoExtension(const std::string &sourcePath, const DbfHeader &header);

// The memo file of the table: the twin that exists (in the letter case found on disk), else
// the source path with the extension ChooseMemoExtension gives.
std::string MemoPathFor(const std::string &sourcePath, const DbfHeader &header);

} // namespace dbf
