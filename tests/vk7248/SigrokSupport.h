// Runs the real sigrok-cli, the logic-analyser tool the file formats are
// checked against. CI installs it (scripts/setup.sh); a machine without it
// fails the tests that need it, with a message saying how to get it.
#ifndef SIGROKSUPPORT_H
#define SIGROKSUPPORT_H

#include "vk7248fp_loadedPattern.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QVector>

namespace sigroktest {

// sigrok-cli's standard output for `arguments`; false with the reason when
// it is missing, does not finish or fails.
inline bool run(const QStringList &arguments, QByteArray *output, QString *why)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sigrok-cli"));
    if (program.isEmpty()) {
        *why = QStringLiteral("sigrok-cli is not installed: the Debian package sigrok-cli "
                              "provides it (scripts/setup.sh installs it)");
        return false;
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        *why = QStringLiteral("sigrok-cli %1 did not finish").arg(arguments.join(' '));
        return false;
    }
    *output = process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !errors.trimmed().isEmpty()) {
        *why = QStringLiteral("sigrok-cli %1 failed (%2): %3")
                   .arg(arguments.join(' '))
                   .arg(process.exitCode())
                   .arg(QString::fromLocal8Bit(errors));
        return false;
    }
    return true;
}

// The rows of logic values in sigrok-cli's CSV output, whatever its header
// options: lines of 0 and 1 between commas; comments, headers and META
// lines are left out.
inline QVector<QVector<int>> bitRows(const QByteArray &csv)
{
    QVector<QVector<int>> rows;
    for (const QByteArray &line : csv.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.isEmpty())
            continue;
        QVector<int> row;
        bool bits = true;
        for (const QByteArray &field : l.split(',')) {
            if (field != "0" && field != "1") {
                bits = false;
                break;
            }
            row << (field == "1");
        }
        if (bits)
            rows << row;
    }
    return rows;
}

// The demo device `device` (with `config` options) taking `samples`
// samples, once written in `output` format into `file`, once listed as bare
// CSV into `rows`, the reference for what the file holds.
inline bool demo(const QString &device, const QStringList &config, int samples,
                 const QString &output, QByteArray *file, QVector<QVector<int>> *rows, QString *why)
{
    const QStringList source =
        QStringList{"-d", device} + config + QStringList{"--samples", QString::number(samples)};
    QByteArray reference;
    if (!run(source + QStringList{"-O", output}, file, why) ||
        !run(source + QStringList{"-O", "csv:header=false:label=off"}, &reference, why))
        return false;
    *rows = bitRows(reference);
    if (rows->size() != samples) {
        *why =
            QStringLiteral("sigrok-cli listed %1 samples, not %2").arg(rows->size()).arg(samples);
        return false;
    }
    return true;
}

// The first sample where channels 1 to `channels` of `pattern` (group 1
// channel 1 first) differ from `rows`; -1 when none does.
inline int firstDifference(const vk7248fp_loadedPattern &pattern, const QVector<QVector<int>> &rows,
                           int channels)
{
    for (int k = 0; k < rows.size(); ++k) {
        QVector<int> bits;
        for (int c = 0; c < channels; ++c) {
            const std::vector<uint8_t> &v = pattern.values[size_t(c / 8)];
            bits << (k < int(v.size()) ? (v[size_t(k)] >> (c % 8)) & 1 : -1);
        }
        if (bits != rows[k])
            return k;
    }
    return -1;
}

} // namespace sigroktest

#endif
