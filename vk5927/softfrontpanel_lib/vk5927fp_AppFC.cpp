/*
 * Builds the function-card panel on top of the shared frame. The constructor runs the card
 * selection dialog, or goes straight to demo mode, and copies the chosen session, card numbers and
 * descriptor out of it. It then fills in the carrier and card labels, the window title and the
 * About box. With a real session, an error-exit hook and the destructor both close the card
 * through fc. resetDevice answers the frame's resetPressed signal, reports the card's status and
 * then emits deviceReset.
 */
#include "vk5927fp_AppFC.h"

#include "visa.h"
#include "vk5927.h"
#include "vk5927fp_About.h"
#include "vk5927fp_fcSelect.h"
#include "vk5927fp_genFC.h"
#include "vk5927fp_messages.h"

#include <QApplication>
#include <QThreadPool>
#include <QPushButton>

#include <cstdlib>

namespace {
// Texts read from outside libraries get one spare terminating byte, whatever
// the library wrote into the buffer.
QString latin1Text(char *buffer, int size)
{
    // Writing the last byte keeps the text terminated even if the library filled the whole buffer;
    // size must be at least 1, and the callers pass the full array size.
    buffer[size - 1] = 0;
    return QString::fromLatin1(buffer);
}
} // namespace

vk5927fp_AppFC::vk5927fp_AppFC(vk5927fp_genFC *fc, int multiSelect, bool demoOnly,
                               const char *qwtVersion, bool showKissFft,
                               const QString &presetDescriptor, int presetFcNumber)
    : fc(fc)
{
    // Model code as lowercase hexadecimal, right-aligned in four characters with spaces: 0x5927
    // gives "5927", 0xA5 gives "  a5", and a null fc gives "   0".
    const QString model = QStringLiteral("%1").arg(fc ? fc->modelCode : 0, 4, 16, QLatin1Char(' '));
    d_vi = 0;

    {
        // select lives only in this block, so everything needed from it (session, card numbers,
        // count, descriptor, demo flag) is copied out before it is destroyed.
        vk5927fp_fcSelect select(fc, multiSelect);
        if (!demoOnly) {
            select.setWindowIcon(windowIcon());
            if (!presetDescriptor.isEmpty())
                select.presetAddress(presetDescriptor, presetFcNumber);
            vk5927fp_centerOnScreen(&select);
            // A result of 0 ends the process here with status 0, before any panel is shown.
            if (select.connectFC() == 0) {
                // The search's threads, made ahead while the question was
                // shown, end before the process does.
                QThreadPool::globalInstance()->waitForDone();
                std::fflush(stdout);
                std::exit(0);
            }
            demoMode = select.demoMode;
        } else {
            // With demoOnly no dialog is displayed, yet the session and card numbers are still
            // copied from the dialog object below.
            demoMode = 1;
        }
        d_vi = select.vi;
        for (int i = 0; i < 256; ++i)
            fcNumbers[i] = select.fcNumbers[i];
        fcCount = select.fcCount;
        descriptor = select.descriptor;
    }
    setDemo(demoMode != 0);

    QString moduleText;
    QString hostText;
    QString cardText;
    // Demo mode forces d_vi to 0 whatever the dialog held, and no hook is registered.
    if (demoMode) {
        isLxi = false;
        d_vi = 0;
    } else {
        ViInt16 slot = 0;
        // A failing slot query is taken to mean a network (LXI) connection rather than a VXI slot;
        // the module label then shows the TCP/IP device name, and the host name goes into the
        // window title.
        if (viGetAttribute(d_vi, VI_ATTR_SLOT, &slot) < 0) {
            isLxi = true;
            char name[257] = {};
            if (viGetAttribute(d_vi, VI_ATTR_TCPIP_DEVICE_NAME, name) >= 0)
                moduleText = latin1Text(name, sizeof name);
            char host[257] = {};
            if (viGetAttribute(d_vi, VI_ATTR_TCPIP_HOSTNAME, host) >= 0)
                hostText = latin1Text(host, sizeof host);
        } else {
            isLxi = false;
            moduleText = QStringLiteral("Slot %1").arg(slot);
        }
        // Only the first selected card number is shown, e.g. "FC 3".
        cardText = QStringLiteral("FC %1").arg(fcNumbers[0]);

        // Whoever ends the process from an error box must not leave the card
        // running with nobody watching.
        errorExitHook = vk5927fp_addErrorExitHook([this] {
            if (this->fc && d_vi)
                this->fc->close(d_vi);
        });
    }

    const QString title = QStringLiteral("Kestrion ") + model + QStringLiteral(" Soft Front Panel");
    setWindowTitle(hostText.isEmpty() ? title : title + QStringLiteral(": ") + hostText);
    setTitle(QStringLiteral("<html>Kestrion ") + model + QStringLiteral("<br>") +
             QStringLiteral("<font size='2'>") + (fc ? fc->description() : QString()) +
             QStringLiteral("</font></html>"));
    setLxiLogo(isLxi);
    setSlotText(
        moduleText,
        isLxi ? QStringLiteral("Shows which LXI module is connected to the Soft Front Panel")
              : QStringLiteral("Shows which VXI module is connected to the Soft Front Panel"));
    setFcText(cardText,
              QStringLiteral("Shows which function card is connected to the Soft Front Panel"));

    // One spare byte past the library's buffer length, forced to zero, keeps the text terminated;
    // the buffer is handed to the About box as its common library version.
    char revision[VK5927_REVISION_BUFLEN + 1] = {};
    vk5927_revisionQuery(revision);
    revision[VK5927_REVISION_BUFLEN] = 0;

    // The named byte arrays keep their data alive for the About constructor call; the model's
    // temporary array lives until the end of that full expression.
    const QByteArray sfpVersion = fc ? fc->sfpVersion().toLocal8Bit() : QByteArray();
    const QByteArray driverRevision = fc ? fc->driverRevision().toLocal8Bit() : QByteArray();
    const QByteArray copyright = fc ? fc->copyright().toLocal8Bit() : QByteArray();
    aboutBox = new vk5927fp_About(sfpVersion.constData(), driverRevision.constData(),
                                  model.toLocal8Bit().constData(), copyright.constData(), this,
                                  revision, qwtVersion, showKissFft);
    aboutBox->setWindowIcon(windowIcon());

    // The About box is parented to the panel and shown non-modally, so it stays between clicks.
    connect(aboutButton, &QPushButton::clicked, aboutBox, &QWidget::show);
    connect(this, &vk5927fp_app::resetPressed, this, &vk5927fp_AppFC::resetDevice);
}

vk5927fp_AppFC::~vk5927fp_AppFC()
{
    // Removing the hook first means a later error exit cannot call back into this object while it
    // is being destroyed.
    if (errorExitHook)
        vk5927fp_removeErrorExitHook(errorExitHook);
    if (!demoMode && fc)
        fc->close(d_vi);
}

void vk5927fp_AppFC::closeEvent(QCloseEvent *event)
{
    vk5927fp_app::closeEvent(event);
}

void vk5927fp_AppFC::resetDevice()
{
    // The busy cursor covers the reset call and any error or warning box it raises; in demo mode
    // or without fc it is restored at once and nothing is emitted.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (!demoMode && fc) {
        const int32_t status = fc->reset(d_vi);
        // Negative status is an error and suppresses deviceReset; positive status only shows
        // "Warning [...]" and still counts as a reset, so deviceReset is emitted.
        if (status != 0) {
            char text[VK5927_STATUS_BUFLEN + 1] = {};
            vk5927_statusText(status, text);
            text[VK5927_STATUS_BUFLEN] = 0;
            if (status < 0)
                showErrorMessage(QStringLiteral("Function Call failed due to [%1]")
                                     .arg(QString::fromLatin1(text)));
            else
                showWarningMessage(QStringLiteral("Warning [%1]").arg(QString::fromLatin1(text)));
        }
        QApplication::restoreOverrideCursor();
        if (status >= 0)
            emit deviceReset();
        return;
    }
    QApplication::restoreOverrideCursor();
}
