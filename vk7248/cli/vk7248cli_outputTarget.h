#ifndef VK7248CLI_OUTPUTTARGET_H
#define VK7248CLI_OUTPUTTARGET_H

#include <QByteArray>
#include <QString>

#include <functional>

// Where `-o` sends a capture, as the tools people know do: "-" is standard
// output; a symbolic link is followed to its target, which then counts; a
// regular file, or a name not there yet, is replaced whole once everything
// is written (vk7248fp_captureFile::save), or kept as it was; a named pipe
// or a character device is written in place, as the bytes come, never
// replaced by a file; so is a descriptor named as a file (/dev/stdout,
// /dev/fd/N), through that very descriptor. A folder, a block device or a
// socket is refused.
class vk7248cli_outputTarget
{
public:
    enum class Kind { StandardOutput, ReplacedFile, InPlace };
    enum class Outcome { Done, Failed, GaveUp };

    vk7248cli_outputTarget() = default;
    ~vk7248cli_outputTarget();
    vk7248cli_outputTarget(const vk7248cli_outputTarget &) = delete;
    vk7248cli_outputTarget &operator=(const vk7248cli_outputTarget &) = delete;

    // Finds out what `name` is, following links (at most 40). False, with
    // the problem, for what cannot take a capture.
    bool resolve(const QString &name, QString *problem);
    Kind kind() const { return m_kind; }
    // The name given, and the file the capture goes to (the link's target).
    const QString &name() const { return m_name; }
    const QString &path() const { return m_path; }

    // In place: opens the pipe or device. A pipe with no reader yet is
    // waited for, asking `giveUp` every 20 ms whether to stop waiting.
    Outcome open(const std::function<bool()> &giveUp, QString *problem);
    // In place: writes all of `bytes` as the reader takes them, asking
    // `giveUp` while it waits for room. `brokenPipe` tells a reader that
    // went away from other failures.
    Outcome write(const QByteArray &bytes, const std::function<bool()> &giveUp, QString *problem,
                  bool *brokenPipe);

private:
    Kind m_kind = Kind::StandardOutput;
    QString m_name;
    QString m_path;
    int m_descriptor = -1; // a descriptor named as a file
    int m_fd = -1;
};

#endif
