#ifndef VK7248CLI_OUTPUT_H
#define VK7248CLI_OUTPUT_H

#include <QByteArray>
#include <QString>

#include <cstdio>

// Standard output as a script relies on it: a write or flush that fails
// (a full disk, a closed descriptor) is an error with its reason, never
// data lost in silence.
class vk7248cli_output
{
public:
    // Fills standard input, output and error with a stream that refuses
    // writes when the program was started with them closed (`>&-`), so that
    // no file the program opens later takes their number and receives what
    // was meant for them, and a write there fails as it should.
    static void guardStandardStreams();
    // Writes all of `data` to `stream` and flushes it; false, with the
    // reason (and the system's error number), when the system refused either.
    static bool write(FILE *stream, const QByteArray &data, QString *reason,
                      int *errorNumber = nullptr);
};

#endif
