/*
 * The file writes through one of three outlets: a QFile it owns, an open QIODevice it borrows, or
 * a Writer callback. put() is the single path for the header, every scan block and the closing
 * text. open() sends the header, write() formats a block with the VCD or CSV stream, markTrigger()
 * only stores the scan, and finish() writes the end and the trigger and overrun comment once. A
 * failed put sets m_failed, which stays set: every later put returns false, and messages give the
 * scans counted before the failure.
 */
#include "vk7248fp_recordingFile.h"

#include <QFile>
#include <QFileDevice>

#include <sys/stat.h>

vk7248fp_recordingFile::vk7248fp_recordingFile(Format format, const vk7248fp_capture &description)
    : m_format(format), m_description(description), m_vcd(description), m_csv(description)
{
}

vk7248fp_recordingFile::~vk7248fp_recordingFile()
{
    // Finishes as a run without overrun, and any error text is dropped.
    if (!m_finished)
        finish(false, nullptr);
}

bool vk7248fp_recordingFile::open(const QString &path, QString *error)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = QStringLiteral("Cannot record to \"%1\": %2.").arg(path, file->errorString());
        return false;
    }
    // m_path is set only on this path, so only files opened by name get the stillThere() check and
    // the cut back to the last block.
    m_own = std::move(file);
    m_path = path;
    return open(m_own.get(), path, error);
}

bool vk7248fp_recordingFile::open(QIODevice *device, const QString &name, QString *error)
{
    m_device = device;
    m_name = name;
    const QString what = QStringLiteral("a recording from scan 0 on");
    const QByteArray header = m_format == Vcd ? m_vcd.header(0, what) : m_csv.header(0, what);
    return put(header, error);
}

bool vk7248fp_recordingFile::open(Writer writer, const QString &name, QString *error)
{
    m_writer = std::move(writer);
    m_name = name;
    const QString what = QStringLiteral("a recording from scan 0 on");
    return put(m_format == Vcd ? m_vcd.header(0, what) : m_csv.header(0, what), error);
}

bool vk7248fp_recordingFile::put(const QByteArray &data, QString *error)
{
    // With no outlet opened, this fails without writing an error message.
    if (m_failed || (!m_device && !m_writer))
        return false;
    // The Writer outlet takes precedence and gets no check that the file still exists and no
    // truncation; its own reason goes into the message.
    if (m_writer) {
        QString reason;
        if (m_writer(data, &reason)) {
            m_bytes += data.size();
            return true;
        }
        m_failed = true;
        if (error)
            *error = QStringLiteral("Cannot record to \"%1\": %2.").arg(m_name, reason);
        return false;
    }
    if (!m_path.isEmpty() && !stillThere()) {
        // Writes to a file whose name is gone succeed and reach nothing
        // anyone can open: the recording ends rather than go on for nothing.
        m_failed = true;
        m_own->close();
        if (error)
            *error = QStringLiteral("Cannot record to \"%1\": the file is gone (it or its folder "
                                    "was removed) after %2 scans.")
                         .arg(m_name)
                         .arg(m_scans);
        return false;
    }
    // For a file opened by path, m_bytes equals its length after the last successful put, so
    // resizing to it drops a partly written block.
    const qint64 before = m_bytes;
    const qint64 written = m_device->write(data);
    auto *file = qobject_cast<QFileDevice *>(m_device);
    // A file is flushed block by block, so a full disk shows here and not
    // at the close, and what reached the disk ends on a whole block.
    const bool flushed = !file || file->flush();
    if (written == data.size() && flushed) {
        m_bytes += written;
        return true;
    }
    m_failed = true;
    const QString reason = m_device->errorString();
    if (file && file->isOpen() && file->pos() != before) {
        file->resize(before);
        file->close();
    }
    if (error)
        *error = QStringLiteral("Cannot record to \"%1\": %2. The file keeps the %3 scans "
                                "written before.")
                     .arg(m_name, reason.isEmpty() ? QStringLiteral("the write failed") : reason)
                     .arg(m_scans);
    return false;
}

bool vk7248fp_recordingFile::stillThere() const
{
    // The cast holds because m_path is set only together with an owned QFile.
    auto *file = static_cast<QFile *>(m_own.get());
    struct stat named, open;
    if (::fstat(file->handle(), &open) != 0)
        return true; // nothing to compare with: the writes tell
    // A removed or replaced name fails stat or names a different device and inode, so the
    // recording stops.
    return ::stat(QFile::encodeName(m_path).constData(), &named) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool vk7248fp_recordingFile::write(const uint16_t *words, int scans, QString *error)
{
    // An empty block writes nothing and only reports whether the file has already failed.
    if (scans <= 0)
        return !m_failed;
    const QByteArray data = m_format == Vcd ? m_vcd.scans(words, scans) : m_csv.scans(words, scans);
    if (!put(data, error))
        return false;
    // Counted only after a successful put, so error messages name whole blocks only.
    m_scans += scans;
    return true;
}

bool vk7248fp_recordingFile::markTrigger(int64_t scan, QString *)
{
    // Said at the end: a comment among the time stamps stops some readers
    // (sigrok-cli reads no further).
    m_trigger = scan;
    return !m_failed;
}

bool vk7248fp_recordingFile::finish(bool overrun, QString *error)
{
    // A second call writes nothing and repeats the result, which lets the destructor call finish()
    // safely after the run did.
    if (m_finished)
        return !m_failed;
    m_finished = true;
    if (!m_failed && (m_device || m_writer)) {
        QByteArray said;
        // For a trigger at scan 1200, a VCD file ends with "$comment Trigger: scan 1200. $end"
        // after the stream's end, and a CSV file ends with "# Trigger: scan 1200.".
        if (m_trigger >= 0)
            said += "Trigger: scan " + QByteArray::number(qint64(m_trigger)) + ".";
        if (overrun)
            said += QByteArray(said.isEmpty() ? "" : " ") +
                    "FIFO overrun: the card's FIFO filled before it was read and the card "
                    "stopped; the file holds every scan up to there (" +
                    QByteArray::number(qint64(m_scans)) + " scans).";
        // CSV has no closing block of its own; only the comment line is added to it.
        QByteArray end = m_format == Vcd ? m_vcd.end() : QByteArray();
        if (!said.isEmpty())
            end += m_format == Vcd ? "$comment " + said + " $end\n" : "# " + said + "\n";
        put(end, error);
    }
    // The owned file is closed even after a failure; a borrowed device is left open for its owner.
    if (m_own)
        m_own->close();
    return !m_failed;
}
