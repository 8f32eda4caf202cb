// libMRV.so is mdb_engine_core linked whole; its only export is RepairDatabase (exports.map).
#include "mrv.h"
