// libHVN.so is dbf_engine_core linked whole; its exports (AnalyzeTable, RepairFieldValue,
// ReadMemoText, IsAllZeroFile) are defined in HvnExports.cpp and listed in exports.map.
#include "hvn.h"
