#ifndef VK7248CLI_COMMAND_H
#define VK7248CLI_COMMAND_H

#include "vk7248fp_card.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>

class QCommandLineParser;
class vk7248cli_session;
class vk7248cli_signals;

// What every command of the card tool shares: its exit statuses, messages on
// standard error, data on standard output, the address options and the
// report of a driver call.
class vk7248cli_command
{
public:
    enum Status { Done = 0, UsageError = 1, Unavailable = 2, DriverFailure = 3, Underrun = 4 };

    vk7248cli_command(FILE *out, FILE *err) : m_out(out), m_err(err) {}
    virtual ~vk7248cli_command() = default;

    static QString programName() { return QStringLiteral("vk7248-cli"); }

    // Ctrl+C, SIGTERM and SIGHUP: an open or a search they interrupt ends
    // the process at once; other work stops at its next call.
    void watchSignals(vk7248cli_signals *interrupts) { m_signals = interrupts; }

protected:
    // "vk7248-cli: <text>" on standard error.
    void message(const QString &text) const;
    void writeOut(const QByteArray &data) const;
    void writeOut(const QString &text) const { writeOut(text.toUtf8()); }

    // A parser for `command`, with --help and, when asked, the address
    // options -a/--address and -c/--fc.
    void prepare(QCommandLineParser &parser, const QString &command, const QString &summary,
                 bool cardOptions) const;
    // Parses the arguments (program name first, then the command and its
    // words). False with the status to end with: Done after --help,
    // UsageError after a message and the command's help.
    bool parse(QCommandLineParser &parser, const QStringList &arguments, int &status) const;
    int usageError(const QCommandLineParser &parser, const QString &problem) const;
    // The parser's help with the tool's name and the command in its usage
    // line, whatever path started the program.
    static QString helpText(const QCommandLineParser &parser);
    // The positional words after the command's name.
    static QStringList words(const QCommandLineParser &parser);

    // Opens the card the address options name; Done, UsageError or
    // Unavailable (with the driver's words).
    int openCard(const QCommandLineParser &parser, vk7248cli_session &session) const;
    // Closes it, reporting a close the driver refused.
    void closeCard(vk7248cli_session &session);
    // A signal came: the work stops where it is.
    bool interrupted() const;

    // Reports a call's non-zero status as the panel words it; an error
    // counts as a driver failure of the command. True unless it is an error.
    bool check(int32_t status, const QString &callText);
    bool check(const vk7248fp_card::Result &result)
    {
        return check(result.status, QString::fromLatin1(result.call));
    }
    int failure() const { return m_failure; }
    void setFailure(int status)
    {
        if (status > m_failure)
            m_failure = status;
    }

    FILE *m_out;
    FILE *m_err;
    vk7248cli_signals *m_signals = nullptr;

private:
    int m_failure = Done;
};

#endif
