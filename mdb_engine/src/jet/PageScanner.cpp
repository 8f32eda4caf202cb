#include "PageScanner.h"

#include "File64Ex.h"
#include "MdbEngine.h"

namespace mdb {

CPageScanner::CPageScanner(CMdbEngine *engine, engine::CFile64Ex *source, const JetFormat &format)
    : m_engine(engine), m_source(source), m_format(format)
{
    m_pages.RemoveAll();
}

CPageScanner::~CPageScanner()
{
    m_pages.RemoveAll();
}

} // namespace mdb
