#include "vk7248cli_output.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

void vk7248cli_output::guardStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is `fd` itself, the ones below being open.
        // Read-only, so that a write there fails ("Bad file descriptor").
        const int filler = ::open("/dev/null", O_RDONLY);
        if (filler >= 0 && filler != fd)
            ::close(filler);
    }
}

bool vk7248cli_output::write(FILE *stream, const QByteArray &data, QString *reason,
                             int *errorNumber)
{
    errno = 0;
    const size_t written = std::fwrite(data.constData(), 1, size_t(data.size()), stream);
    const bool ok = written == size_t(data.size()) && std::fflush(stream) == 0;
    const int code = errno ? errno : EIO;
    if (!ok && errorNumber)
        *errorNumber = code;
    if (!ok && reason)
        *reason = QString::fromLocal8Bit(std::strerror(code));
    if (!ok)
        std::clearerr(stream);
    return ok;
}
