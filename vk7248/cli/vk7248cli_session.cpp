#include "vk7248cli_session.h"

vk7248cli_session::~vk7248cli_session()
{
    close();
}

int32_t vk7248cli_session::open(const QString &descriptor, int fcNumber)
{
    close();
    const QByteArray name = descriptor.toLatin1();
    const int16_t numbers[1] = {int16_t(fcNumber)};
    uint32_t vi = 0;
    const int32_t status = m_fc.init(name.constData(), numbers, 1, 0, &vi);
    if (status >= 0)
        m_vi = vi;
    return status;
}

void vk7248cli_session::close()
{
    if (m_vi)
        m_fc.close(m_vi);
    m_vi = 0;
}
