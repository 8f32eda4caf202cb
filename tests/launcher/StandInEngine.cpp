#include "StandInEngine.h"

extern "C" int StandInArgumentCount(int argc) { return argc - 1; }
