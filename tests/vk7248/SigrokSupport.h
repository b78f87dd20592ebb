// Runs the real sigrok-cli, the logic-analyser tool the file formats are
// checked against. CI installs it (scripts/setup.sh); a machine without it
// fails the tests that need it, with a message saying how to get it.
#ifndef SIGROKSUPPORT_H
#define SIGROKSUPPORT_H

#include "vk7248fp_loadedPattern.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QVector>

#include <vector>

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

// Writes `bytes` to `path`; false when it cannot.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The channel values in sigrok-cli's own VCD (-O vcd) at each of the sample
// numbers `at` (rising), one row a sample, the channels in the order of its
// $var lines; false with the reason when the text is not what sigrok writes.
inline bool valuesAt(const QByteArray &vcd, const std::vector<qint64> &at,
                     QVector<QVector<int>> *rows, QString *why)
{
    const QList<QByteArray> tokens = vcd.simplified().split(' ');
    QHash<QByteArray, int> column;
    int i = 0;
    for (; i < tokens.size() && tokens[i] != "$enddefinitions"; ++i)
        if (tokens[i] == "$var" && i + 4 < tokens.size())
            column.insert(tokens[i + 3], column.size());
    if (i == tokens.size()) {
        *why = QStringLiteral("sigrok-cli wrote no $enddefinitions");
        return false;
    }
    QVector<int> state(column.size(), -1);
    size_t next = 0;
    rows->clear();
    for (++i; i < tokens.size() && next < at.size(); ++i) {
        const QByteArray &t = tokens[i];
        if (t.startsWith('#')) {
            const qint64 time = t.mid(1).toLongLong();
            while (next < at.size() && at[next] < time) {
                rows->append(state);
                ++next;
            }
        } else if ((t.startsWith('0') || t.startsWith('1')) && column.contains(t.mid(1))) {
            state[column.value(t.mid(1))] = t[0] - '0';
        }
    }
    // Samples at or after the last time stamp hold the last values.
    while (next < at.size()) {
        rows->append(state);
        ++next;
    }
    return true;
}

} // namespace sigroktest

#endif
