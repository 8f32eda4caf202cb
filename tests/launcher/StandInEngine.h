// The library of the stand-in program that is bound to one, as the repair programs are bound to
// their engines: without it beside the program, the dynamic loader ends the program at once.
#pragma once

extern "C" __attribute__((visibility("default"))) int StandInArgumentCount(int argc);
