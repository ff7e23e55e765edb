#include "DM_Data.h"

namespace qh {

namespace {
DM_Data *g_instance = nullptr;
}

DM_Data::DM_Data(std::unique_ptr<Database> connection) : m_connection(std::move(connection))
{
    g_instance = this;
}

DM_Data::~DM_Data()
{
    disconnect();
    if (g_instance == this)
        g_instance = nullptr;
}

std::unique_ptr<DM_Data> DM_Data::openFile(const QString &path, const QString &key)
{
    return std::make_unique<DM_Data>(Database::open(path, key));
}

DM_Data *DM_Data::instance()
{
    return g_instance;
}

void DM_Data::disconnect()
{
    m_query1.close();
    m_query7.close();
    m_query8.close();
    m_connection.reset();
}

} // namespace qh
