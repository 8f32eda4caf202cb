// libHVN.so is dbf_engine_core linked whole; its exports are listed in exports.map.
#include "hvn.h"
