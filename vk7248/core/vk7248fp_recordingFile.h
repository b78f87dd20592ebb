#ifndef VK7248FP_RECORDINGFILE_H
#define VK7248FP_RECORDINGFILE_H

#include "vk7248fp_capture.h"
#include "vk7248fp_csvWriter.h"
#include "vk7248fp_scanSink.h"
#include "vk7248fp_vcdWriter.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;

// A recording written to a VCD or CSV file as its scans come, in the formats
// a saved capture has (the writers' streams), so whatever reads one reads
// the other. Only the header and the scans of the block at hand are ever
// in memory. The file is whole after every block: when a write fails (a
// full disk, a drive gone) it is cut back to the last whole block and
// closed, and says what it holds; when its name is gone (the file or its
// folder removed) the recording ends there too. A comment after the last scan names the
// trigger scan ("$comment Trigger: scan N. $end", "# Trigger: scan N.") and
// says when the card's FIFO filled before it was read (there, and not where
// the trigger is: a comment among the time stamps stops some readers).
class vk7248fp_recordingFile : public vk7248fp_scanSink
{
public:
    enum Format { Vcd, Csv };

    // `description` gives the groups, rate, clock, names, card and date (its
    // buffer is not read).
    vk7248fp_recordingFile(Format format, const vk7248fp_capture &description);
    ~vk7248fp_recordingFile() override;

    // Writes to `path`, made anew (what was there is replaced); false, with
    // "Cannot record to "<file>": <reason>.", when it cannot be opened.
    bool open(const QString &path, QString *error);
    // Writes to a device already open (standard output, a pipe), which it
    // does not own; `name` names it in messages.
    bool open(QIODevice *device, const QString &name, QString *error);
    // Writes through `writer`, which takes all the bytes or says why not (a
    // pipe whose reader is slow, say); `name` names it in messages.
    using Writer = std::function<bool(const QByteArray &bytes, QString *reason)>;
    bool open(Writer writer, const QString &name, QString *error);

    bool write(const uint16_t *words, int scans, QString *error) override;
    bool markTrigger(int64_t scan, QString *error) override;
    bool finish(bool overrun, QString *error) override;
    int64_t bytes() const override { return m_bytes; }
    int64_t scans() const { return m_scans; }

private:
    bool put(const QByteArray &data, QString *error);
    // Whether the path opened still names the file written.
    bool stillThere() const;

    Format m_format;
    vk7248fp_capture m_description;
    vk7248fp_vcdWriter::Stream m_vcd;
    vk7248fp_csvWriter::Stream m_csv;
    std::unique_ptr<QIODevice> m_own;
    QIODevice *m_device = nullptr;
    Writer m_writer;
    QString m_name;
    QString m_path; // set when opened by path
    std::atomic<int64_t> m_bytes{0};
    int64_t m_scans = 0;
    int64_t m_trigger = -1;
    bool m_failed = false;
    bool m_finished = false;
};

#endif
