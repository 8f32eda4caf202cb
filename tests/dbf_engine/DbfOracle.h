// What python3-dbfread reads from a table (tests/dbf_engine/dbf_oracle.py), for the corpus tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dbftest {

struct OracleField {
    std::string name;
    char type = 0;
    uint32_t length = 0;
};

struct OracleValue {
    std::string kind;  // null, str, int, float, decimal, date, datetime, bool, picture, object, binary, error
    std::string raw;   // the field's bytes as dbfread read them
    std::string value; // the parsed value in the script's text form
};

struct OracleTable {
    bool available = false; // FALSE when python3-dbfread could not be run
    std::vector<OracleField> fields;
    std::vector<std::vector<OracleValue>> live;
    std::vector<std::vector<OracleValue>> deleted;
};

OracleTable ReadWithDbfread(const std::string &tablePath);

} // namespace dbftest
