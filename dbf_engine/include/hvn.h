/*
 * libHVN.so, the DBF repair engine: its exports, its block mask and its option word.
 *
 * AnalyzeTable recovers the field descriptors, the start of the record area and the record
 * count of a damaged dBASE/FoxPro table and reports them through the callback of the block
 * (CB_FIELD_DESCRIPTOR, CB_RECORD_AREA). The source is opened read-only and no file is written.
 *
 * This header compiles as C and as C++.
 */
#ifndef HVN_H
#define HVN_H

#include "engine_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Byte mask of the argument block shared by HVN and libHVN.so (differs from MRV_BLOCK_MASK). */
#define HVN_BLOCK_MASK 0xA7u

/* DBF option word. */
#define DBFOPT_RECOVER_DELETED 0x01u   /* stored, not used by the engine */
#define DBFOPT_REPAIR_DATE 0x02u       /* RepairFieldValue writes repaired dates */
#define DBFOPT_SPLIT_TABLE 0x04u       /* stored, not used by the engine */
#define DBFOPT_READ_MEMO 0x08u         /* the analysis opens the memo file */
#define DBFOPT_IGNORE_ZERO_MEMO 0x10u  /* with DBFOPT_READ_MEMO: skip an all-zero memo file */
#define DBFOPT_VERSION_SHIFT 8         /* bits 8-15: index of the DBF version list */
#define DBFOPT_MAX_FIELDS_SHIFT 16     /* bits 16-31: maximum field count, 0 means 255 */
#define DBFOPT_DEFAULT 0xFF001Fu

#ifdef __cplusplus
}
#endif

#endif /* HVN_H */
