/* hvn.h compiled as C, as C callers of libHVN.so include it: its inline rules answer the same
 * there (MemoTypeTest asks them through these functions). */
#include "HvnHeaderAsC.h"

#include "hvn.h"

int HvnIsMemoTypeInC(uint8_t type, int visualFoxPro) { return HvnIsMemoType(type, visualFoxPro); }
