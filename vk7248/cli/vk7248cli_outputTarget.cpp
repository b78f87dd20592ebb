#include "vk7248cli_outputTarget.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString cannotWrite(const QString &name, const QString &reason)
{
    return QStringLiteral("cannot write \"%1\": %2").arg(name, reason);
}
} // namespace

vk7248cli_outputTarget::~vk7248cli_outputTarget()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool vk7248cli_outputTarget::resolve(const QString &name, QString *problem)
{
    m_name = name;
    m_path = name;
    if (name == QLatin1String("-")) {
        m_kind = Kind::StandardOutput;
        return true;
    }
    // Each link in turn, so that a link to a name not there yet gives that
    // name (created, as a shell's ">" does), not the link replaced.
    QFileInfo info(name);
    int links = 0;
    while (info.isSymLink()) {
        if (++links > 40) {
            *problem = cannotWrite(name, systemText(ELOOP));
            return false;
        }
        info.setFile(info.symLinkTarget());
    }
    m_path = info.filePath();
    struct stat st = {};
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0) {
        if (errno == ENOENT) {
            m_kind = Kind::ReplacedFile;
            return true;
        }
        *problem = cannotWrite(name, systemText(errno));
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        m_kind = Kind::ReplacedFile;
        return true;
    }
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
        m_kind = Kind::InPlace;
        return true;
    }
    const char *what = S_ISDIR(st.st_mode)    ? "it is a folder"
                       : S_ISBLK(st.st_mode)  ? "it is a block device"
                       : S_ISSOCK(st.st_mode) ? "it is a socket"
                                              : "it is no file";
    *problem = cannotWrite(name, QString::fromLatin1(what));
    return false;
}

vk7248cli_outputTarget::Outcome vk7248cli_outputTarget::open(const std::function<bool()> &giveUp,
                                                             QString *problem)
{
    const QByteArray path = QFile::encodeName(m_path);
    for (;;) {
        // Not blocking: a pipe without a reader answers at once (ENXIO),
        // so a signal or the time limit is heard while the tool waits.
        m_fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (m_fd >= 0)
            return Outcome::Done;
        const int code = errno;
        if (code != ENXIO && code != EINTR) {
            *problem = cannotWrite(m_name, systemText(code));
            return Outcome::Failed;
        }
        if (giveUp && giveUp())
            return Outcome::GaveUp;
        ::usleep(20000);
    }
}

vk7248cli_outputTarget::Outcome vk7248cli_outputTarget::write(const QByteArray &bytes,
                                                              const std::function<bool()> &giveUp,
                                                              QString *problem, bool *brokenPipe)
{
    *brokenPipe = false;
    if (m_fd < 0) {
        *problem = cannotWrite(m_name, systemText(EBADF));
        return Outcome::Failed;
    }
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, std::min<size_t>(left, 65536));
        if (n > 0) {
            data += n;
            left -= size_t(n);
            continue;
        }
        const int code = n < 0 ? errno : EIO;
        if (code == EINTR)
            continue;
        if (code == EAGAIN || code == EWOULDBLOCK) {
            // The reader is slow: wait for room, hearing signals and the limit.
            if (giveUp && giveUp())
                return Outcome::GaveUp;
            pollfd p = {m_fd, POLLOUT, 0};
            ::poll(&p, 1, 20);
            continue;
        }
        *brokenPipe = code == EPIPE;
        *problem = cannotWrite(m_name, systemText(code));
        return Outcome::Failed;
    }
    return Outcome::Done;
}
