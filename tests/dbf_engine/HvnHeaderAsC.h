/* The rules of hvn.h as a C translation unit gives them (HvnHeaderAsC.c). */
#ifndef HVN_HEADER_AS_C_H
#define HVN_HEADER_AS_C_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int HvnIsMemoTypeInC(uint8_t type, int visualFoxPro);

#ifdef __cplusplus
}
#endif

#endif
