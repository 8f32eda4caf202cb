// The four reader classes. The Jet 3 and Jet 4 readers give the reader base its format; the
// final row readers add the format's row layout, name encoding and text decoding.
#pragma once

#include "PageScanner.h"

namespace mdb {

class CJet3Reader : public CPageScanner {
public:
    CJet3Reader(CMdbEngine *engine, engine::CFile64Ex *source) : CPageScanner(engine, source, kJet3Format) {}
};

class CJet4Reader : public CPageScanner {
public:
    CJet4Reader(CMdbEngine *engine, engine::CFile64Ex *source) : CPageScanner(engine, source, kJet4Format) {}
};

// Jet 3: names are a 1-byte length and bytes in the database's code page; texts are single-byte
// in that code page; a row has one-byte variable offsets extended by jump bytes.
class CJet3RowReader final : public CJet3Reader {
public:
    using CJet3Reader::CJet3Reader;

    std::string ReadName(CByteReader &definition) override;
    std::string DecodeText(const ByteArray &bytes, uint32_t maxLength) override;
    void DecodeBinary(const ByteArray &bytes, uint32_t length, COleVariant &value) override;
    bool DecodeRow(CTableSchema &schema, RowBytes row, CDaoRecordset *recordset) override;
    bool RowFits(const CRowFitColumns &columns, RowBytes row) override;
    bool GetVarColumnCount(RowBytes row, uint16_t &count) override;
};

// Jet 4: names are a 2-byte byte length and UCS-2; texts are UTF-16 or, after FF FE, compressed
// (runs of one-byte and two-byte characters); a row has two-byte variable offsets.
class CJet4RowReader final : public CJet4Reader {
public:
    using CJet4Reader::CJet4Reader;

    std::string ReadName(CByteReader &definition) override;
    std::string DecodeText(const ByteArray &bytes, uint32_t maxLength) override;
    void DecodeBinary(const ByteArray &bytes, uint32_t length, COleVariant &value) override;
    bool DecodeRow(CTableSchema &schema, RowBytes row, CDaoRecordset *recordset) override;
    bool RowFits(const CRowFitColumns &columns, RowBytes row) override;
    bool GetVarColumnCount(RowBytes row, uint16_t &count) override;
};

} // namespace mdb
