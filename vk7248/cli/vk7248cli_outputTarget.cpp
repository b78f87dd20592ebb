#include "vk7248cli_outputTarget.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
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
    m_descriptor = -1;
    if (name == QLatin1String("-")) {
        m_kind = Kind::StandardOutput;
        return true;
    }
    // A descriptor named as a file is that descriptor, written where it
    // stands (a ">>" of the shell keeps appending): not a file reopened
    // from its start, nor replaced.
    static const QRegularExpression descriptorName(
        QStringLiteral("^(?:/dev/(stdout|stderr)|/dev/fd/(\\d{1,9})|/proc/self/fd/(\\d{1,9}))$"));
    const QRegularExpressionMatch d = descriptorName.match(name);
    if (d.hasMatch()) {
        m_kind = Kind::InPlace;
        m_descriptor = d.captured(1) == QLatin1String("stdout") ? 1
                       : d.captured(1) == QLatin1String("stderr")
                           ? 2
                           : (d.captured(2) + d.captured(3)).toInt();
        return true;
    }
    struct stat st = {};
    // What the name stands for, the links followed by the system.
    if (::stat(QFile::encodeName(name).constData(), &st) == 0) {
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
            m_kind = Kind::InPlace;
            return true;
        }
        if (!S_ISREG(st.st_mode)) {
            const char *what = S_ISDIR(st.st_mode)    ? "it is a folder"
                               : S_ISBLK(st.st_mode)  ? "it is a block device"
                               : S_ISSOCK(st.st_mode) ? "it is a socket"
                                                      : "it is no file";
            *problem = cannotWrite(name, QString::fromLatin1(what));
            return false;
        }
    } else if (errno != ENOENT) {
        *problem = cannotWrite(name, systemText(errno));
        return false;
    }
    // A file, or a name not there yet: replaced whole where the links lead,
    // one link at a time, so that a link to a name not there yet gives that
    // name (made, as a shell's ">" makes it), never the link replaced.
    QFileInfo info(name);
    int links = 0;
    while (info.isSymLink()) {
        if (++links > 40) {
            *problem = cannotWrite(name, systemText(ELOOP));
            return false;
        }
        info.setFile(info.symLinkTarget());
    }
    m_kind = Kind::ReplacedFile;
    m_path = info.filePath();
    return true;
}

vk7248cli_outputTarget::Outcome vk7248cli_outputTarget::open(const std::function<bool()> &giveUp,
                                                             QString *problem)
{
    if (m_descriptor >= 0) {
        // The same open file (its offset, its append mode), left blocking:
        // its flags are shared with whoever else holds it.
        m_fd = ::fcntl(m_descriptor, F_DUPFD_CLOEXEC, 3);
        if (m_fd >= 0)
            return Outcome::Done;
        *problem = cannotWrite(m_name, systemText(errno));
        return Outcome::Failed;
    }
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
