/*
 * libMRV.so, the Access repair engine: its one export, its block mask and its option word.
 *
 * RepairDatabase scans a damaged Access database (Jet 3 and Jet 4 pages), recovers the tables,
 * rows and relations it still holds and reports them through the callback of the block.
 * It returns 1 when something was recovered, else 0. The source is opened read-only and no
 * file is written.
 *
 * This header compiles as C and as C++.
 */
#ifndef MRV_H
#define MRV_H

#include "engine_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Byte mask of the argument block shared by MRV and libMRV.so. */
#define MRV_BLOCK_MASK 0x5Du

/* Access option word, bits 0-4. */
#define MDBOPT_RECOVER_DELETED_TABLES 0x01u
#define MDBOPT_RECOVER_DELETED_RECORDS 0x02u
#define MDBOPT_MATCH_ORPHAN_PAGES 0x04u
#define MDBOPT_RECOVER_INDEXES 0x08u
#define MDBOPT_RECOVER_RELATIONS 0x10u

/* Output format, bits 16-31 of the option word; any other value acts as MDBFMT_ACCESS97. */
#define MDBFMT_SHIFT 16
#define MDBFMT_AUTO 0u
#define MDBFMT_ACCESS97 1u
#define MDBFMT_ACCESS2000 2u

__attribute__((visibility("default"))) int32_t RepairDatabase(const EngineArgumentBlock *maskedBlock);

#ifdef __cplusplus
}
#endif

#endif /* MRV_H */
