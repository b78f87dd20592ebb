// Runs the real sigrok-cli, the logic-analyser tool the file formats are
// checked against. CI installs it (scripts/setup.sh); a machine without it
// fails the tests that need it, with a message saying how to get it.
#ifndef SIGROKSUPPORT_H
#define SIGROKSUPPORT_H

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

} // namespace sigroktest

#endif
