/*
 * Dialog for choosing function cards, together with the steps that connect to them. connectFC
 * loops: it asks how to connect, then returns demo settings, or runs findFC and lets the user pick
 * in this dialog, or takes entries from the address dialog checked by addressEntryProblem. It then
 * opens the cards through fc->init and offers a retry on failure. The choice is kept in descriptor
 * (comma-separated for several cards), fcNumbers, fcCount, demoMode and vi.
 */
#include "vk5927fp_fcSelect.h"

#include "visa.h"
#include "vk5927.h"
#include "vk5927fp_descriptorOrder.h"
#include "vk5927fp_fcEnterAddress.h"
#include "vk5927fp_genFC.h"
#include "vk5927fp_icons.h"
#include "vk5927fp_messages.h"
#include "vk5927fp_resourceInfo.h"
#include "vk5927fp_searchProgress.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QThreadPool>
#include <QtConcurrent>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Card rows keep their FC number in column 0 and their descriptor in column 1 under this data
// role.
constexpr int statusTipRole = 4;

// Only card rows with a nonzero FC number get ItemIsSelectable; interface and system rows are only
// enabled.
bool isSelectable(const QTreeWidgetItem *item)
{
    return item && (item->flags() & Qt::ItemIsSelectable);
}

const char *const selectHint =
    "Select one available function card and then click \"OK\" \nor click \"Cancel\" to quit";
} // namespace

vk5927fp_fcSelect::vk5927fp_fcSelect(vk5927fp_genFC *fc, int multiSelect) : fc(fc)
{
    const int model = fc ? fc->modelCode : 0;
    setWindowTitle(QStringLiteral("Kestrion ") +
                   QStringLiteral("%1").arg(model, 4, 16, QLatin1Char(' ')) +
                   QStringLiteral(" SFP: Select Function Card"));
    setWindowIcon(QIcon(vk5927fp_icons::windowIcon()));

    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setColumnCount(2);
    tree->setHeaderLabels({QStringLiteral("System"), QStringLiteral("FC Model")});
    const int h = fontMetrics().height();
    tree->setMinimumWidth(24 * h);
    tree->setMinimumHeight(24 * h);
    // A nonzero multiSelect lets okPressed gather several cards.
    if (multiSelect)
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tree);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &vk5927fp_fcSelect::okPressed);
    connect(tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item, int) { dblClick(item); });

    // Both stay 0 until connectFC picks demo mode or opens a card.
    demoMode = 0;
    vi = 0;
    adjustSize();
}

vk5927fp_fcSelect::~vk5927fp_fcSelect() = default;

// For example, selecting FC 2 on descriptor A and FC 3 on B gives descriptor A,B, fcNumbers 2 and
// 3, and fcCount 2, then accepts. An empty selection returns with fcCount 0 and leaves the dialog
// open.
void vk5927fp_fcSelect::okPressed()
{
    selectedItems = tree->selectedItems();
    fcCount = selectedItems.size();
    descriptor.clear();
    if (selectedItems.isEmpty())
        return;
    for (int i = 0; i < selectedItems.size(); ++i) {
        QTreeWidgetItem *item = selectedItems.at(i);
        // Any non-selectable item stops here without accepting, so the dialog stays open.
        if (!isSelectable(item)) {
            qDebug("%s", selectHint);
            return;
        }
        // fcNumbers takes at most 256 entries; findFC never makes more than 256 rows selectable.
        if (i < 256)
            fcNumbers[i] = static_cast<int16_t>(item->data(0, statusTipRole).toInt());
        descriptor += item->data(1, statusTipRole).toString();
        if (i + 1 == selectedItems.size()) {
            accept();
            return;
        }
        descriptor += QLatin1Char(',');
    }
}

void vk5927fp_fcSelect::dblClick(QTreeWidgetItem *item)
{
    if (!isSelectable(item))
        return;
    // Works from the tree's current item, which must itself be a selectable card.
    QTreeWidgetItem *current = tree->currentItem();
    if (!isSelectable(current)) {
        qDebug("%s", selectHint);
        return;
    }
    // Always one card, whatever the selection mode.
    fcNumbers[0] = static_cast<int16_t>(current->data(0, statusTipRole).toInt());
    descriptor = current->data(1, statusTipRole).toString();
    fcCount = 1;
    accept();
}

// Finds INSTR resources, queries each for its system and cards, sorts them and builds the tree.
// Returns how many card rows are selectable, or 0 when the resource manager or the search fails or
// finds nothing.
int vk5927fp_fcSelect::findFC()
{
    tree->clear();
    QVector<resourceInfo_t> resources;

    ViSession rm = 0;
    if (viOpenDefaultRM(&rm) != VI_SUCCESS)
        return 0;
    ViFindList findList = 0;
    ViUInt32 count = 0;
    // A spare byte keeps each descriptor terminated whatever the library wrote.
    char found[VI_FIND_BUFLEN + 1] = {};
    if (viFindRsrc(rm, "?*INSTR", &findList, &count, found) != VI_SUCCESS) {
        viClose(rm);
        return 0;
    }
    if (count == 0) {
        viClose(findList);
        viClose(rm);
        return 0;
    }
    // The first descriptor comes from viFindRsrc and each later one from viFindNext; count limits
    // the loop to the number reported, and a failing viFindNext ends it early.
    for (;;) {
        found[VI_FIND_BUFLEN] = 0;
        resourceInfo_t info;
        info.descriptor = QString::fromLatin1(found);
        resources.append(info);
        if (--count == 0 || viFindNext(findList, found) != VI_SUCCESS)
            break;
    }

    // At least one resource exists here, so the pool gets between 1 and 128 threads.
    QThreadPool::globalInstance()->setMaxThreadCount(qMin(resources.size(), 128));

    QVector<getResourceInfo_params_t> work(resources.size());
    for (int i = 0; i < resources.size(); ++i) {
        work[i].fc = fc;
        work[i].rmSession = rm;
        work[i].info = resources[i];
        work[i].done = 0;
        // Descriptors without TCPIP are queried here, one after another, and marked done; the
        // concurrent map below is still given every record.
        if (!resources[i].descriptor.toUpper().contains(QLatin1String("TCPIP"))) {
            getResourceInfo(work[i]);
            work[i].done = 1;
        }
    }

    {
        for (const getResourceInfo_params_t &record : qAsConst(work))
            workRecordReleased(record);
        // The queries start first: the dialog is made while they wait for their
        // carriers.
        const QFuture<void> search = QtConcurrent::map(work, getResourceInfo);
        vk5927fp_searchProgress progress(this);
        progress.setObjectName(QStringLiteral("searchProgress"));
        progress.setModal(true);
        progress.setWindowTitle(QStringLiteral("Kestrion %1").arg(modelText()));
        progress.setLabelText(QStringLiteral("Searching..."));
        // No cancel button: the dialog closes only when the watcher's finished signal resets it.
        progress.setCancelButton(nullptr);
        // The watcher's signals arrive through the dialog's event loop, so a
        // search that ends before the dialog opens still closes it.
        QFutureWatcher<void> watcher;
        connect(&watcher, &QFutureWatcher<void>::finished, &progress, &QProgressDialog::reset);
        connect(&watcher, &QFutureWatcher<void>::progressRangeChanged, &progress,
                &QProgressDialog::setRange);
        connect(&watcher, &QFutureWatcher<void>::progressValueChanged, &progress,
                &QProgressDialog::setValue);
        watcher.setFuture(search);
        progress.exec();
        // The work records are read below, so every query must have ended first.
        watcher.waitForFinished();
    }

    for (int i = 0; i < resources.size(); ++i) {
        workRecordAcquired(work[i]);
        resources[i] = work[i].info;
    }
    resources = withoutDuplicateCarriers(resources);
    // Sorted by their keys, each read once.
    QVector<DescriptorSortKey> keys;
    keys.reserve(resources.size());
    // order holds indices into resources, so the sort moves ints and each comparison reads two
    // precomputed keys.
    QVector<int> order;
    order.reserve(resources.size());
    for (const resourceInfo_t &r : qAsConst(resources)) {
        order.append(keys.size());
        keys.append(descriptorSortKey(r.descriptor));
    }
    sortWithAnyOrder(order,
                     [&keys](int a, int b) { return descriptorKeyLessThan(keys[a], keys[b]); });

    int selectable = 0;
    QString previousPrefix;
    QTreeWidgetItem *interfaceRow = nullptr;
    bool limitReached = false;
    for (const int index : qAsConst(order)) {
        const resourceInfo_t &r = resources.at(index);
        const QString prefix = interfacePrefix(r.descriptor);
        // A new interface row starts whenever the prefix differs from the previous one, so a
        // prefix that reappears after another one gets a second row.
        if (!interfaceRow || prefix != previousPrefix) {
            interfaceRow = new QTreeWidgetItem(tree, QStringList{prefix});
            interfaceRow->setFlags(Qt::ItemIsEnabled);
            interfaceRow->setExpanded(true);
            previousPrefix = prefix;
        }
        // A resource with no system columns shows only under its interface row.
        if (r.systemColumns.isEmpty())
            continue;
        auto *systemRow = new QTreeWidgetItem(interfaceRow, r.systemColumns);
        systemRow->setFlags(Qt::ItemIsEnabled);
        bool anySelectable = false;
        // Cards pair with FC numbers up to the length of the shorter list.
        for (int c = 0; c < r.cards.size() && c < r.fcNumbers.size(); ++c) {
            const int fcNumber = r.fcNumbers[c];
            // The limit counts only selectable cards: once 256 are placed and another nonzero card
            // comes, the message is shown and filling the tree stops.
            if (fcNumber != 0 && selectable >= 256) {
                limitReached = true;
                break;
            }
            auto *cardRow = new QTreeWidgetItem(systemRow, r.cards[c]);
            cardRow->setData(0, statusTipRole, fcNumber);
            cardRow->setData(1, statusTipRole, r.descriptor);
            // FC number 0 marks a card that is listed but cannot be chosen.
            if (fcNumber == 0) {
                cardRow->setFlags(Qt::NoItemFlags);
                continue;
            }
            // Keeps the last selectable card, so when exactly one is found, connectFC can open it
            // without showing this dialog.
            descriptor = r.descriptor;
            fcNumbers[0] = int16_t(fcNumber);
            ++selectable;
            cardRow->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            anySelectable = true;
        }
        if (limitReached) {
            QMessageBox box(
                QMessageBox::Question,
                QStringLiteral("Kestrion %1 SFP: Select Function Card").arg(modelText()),
                QStringLiteral("Found more Function Cards than supported by this "
                               "ZavoVidovEzuzu. Only first %1 are available.\nPlease "
                               "contact Quorvel's support if you need support for "
                               "more cards.")
                    .arg(256),
                QMessageBox::NoButton, QApplication::activeWindow());
            box.addButton(QStringLiteral("Continue"), QMessageBox::AcceptRole);
            box.exec();
            systemRow->setExpanded(true);
            break;
        }
        // A system row is expanded only when it offers a card.
        systemRow->setExpanded(anySelectable);
    }

    tree->resizeColumnToContents(0);
    tree->resizeColumnToContents(1);
    // Closed only now, because each work record was given rm for its queries.
    viClose(findList);
    viClose(rm);
    return selectable;
}

QString vk5927fp_fcSelect::modelText() const
{
    return QStringLiteral("%1").arg(fc ? fc->modelCode : 0, 4, 16, QLatin1Char(' '));
}

// Returns 1 once a card is opened or demo mode is chosen, and 0 when the user cancels at any step.
int vk5927fp_fcSelect::connectFC()
{
    // Made once and reused on each pass; its rows are reloaded from settings before every showing.
    vk5927fp_fcEnterAddress address(fc);
    const QString title =
        QStringLiteral("Kestrion ") + modelText() + QStringLiteral(" SFP: Select Function Card");

    QMessageBox question(QMessageBox::Question, title,
                         QStringLiteral("How to connect to %1 Function Card?").arg(modelText()));
    question.setObjectName(QStringLiteral("connectionQuestion"));
    question.setWindowIcon(windowIcon());
    QPushButton *autoFind =
        question.addButton(QStringLiteral("Auto Find"), QMessageBox::ActionRole);
    QPushButton *demo =
        question.addButton(QStringLiteral("Run In Demo Mode"), QMessageBox::ActionRole);
    QPushButton *enter =
        question.addButton(QStringLiteral("Enter Address"), QMessageBox::ActionRole);
    question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(autoFind);
    // While the user reads the question, the pool makes a search's threads.
    searchThreads.prepare(128);

    // Demo mode sets one fixed card and descriptor and skips opening, so vi stays 0.
    auto chooseDemo = [this] {
        demoMode = 1;
        fcNumbers[0] = 1;
        descriptor = QStringLiteral("VXI0::1::INSTR");
        fcCount = 1;
        return 1;
    };
    auto ask = [this, &title](const QString &text, const QStringList &buttons) {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
        box.setWindowIcon(windowIcon());
        QList<QPushButton *> added;
        for (const QString &b : buttons)
            added.append(box.addButton(b, QMessageBox::ActionRole));
        box.setDefaultButton(added.first());
        // The last button, "Cancel", is also what Esc and closing the box mean.
        box.setEscapeButton(added.last());
        box.exec();
        // The clicked button's position in buttons, or -1 if it is not among those added.
        return added.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
    };

    for (;;) {
        // A: how to connect.
        question.exec();
        QAbstractButton *answer = question.clickedButton();
        if (answer == demo)
            return chooseDemo();
        if (answer == autoFind) {
            const int n = findFC();
            // With several cards, the user picks in this dialog and okPressed or dblClick set
            // descriptor and fcNumbers. With one card, findFC has already set them.
            if (n > 1) {
                if (exec() != QDialog::Accepted)
                    return 0;
            } else if (n == 1) {
                fcCount = 1;
            } else {
                const int choice = ask(
                    QStringLiteral("No %1 Function Card found on your system.").arg(modelText()),
                    {QStringLiteral("Try Again"), QStringLiteral("Run In Demo Mode"),
                     QStringLiteral("Cancel")});
                // The buttons are Try Again (0), Run In Demo Mode (1) and Cancel (2); anything
                // other than 0 or 1 cancels.
                if (choice == 0)
                    continue;
                if (choice == 1)
                    return chooseDemo();
                return 0;
            }
        } else if (answer == enter) {
            // E and V: entries until valid or given up.
            address.loadDefaults();
            // Rejecting the address dialog goes back to the question.
            if (address.exec() != QDialog::Accepted)
                continue;
            bool valid = false;
            bool backToQuestion = false;
            while (!valid) {
                QStringList descriptors;
                QList<int> numbers;
                // readEntries saves the entries to the history file on every attempt, valid or
                // not.
                address.readEntries(descriptors, numbers);
                const QString problem = addressEntryProblem(descriptors, numbers);
                if (problem.isEmpty()) {
                    valid = true;
                    descriptor = descriptors.join(QLatin1Char(','));
                    for (int i = 0; i < numbers.size() && i < 256; ++i)
                        fcNumbers[i] = int16_t(numbers[i]);
                    fcCount = numbers.size();
                    break;
                }
                showWarningMessage(problem);
                // Reloading shows the entries just saved, with the typed descriptor first in each
                // row's history.
                address.loadDefaults();
                if (address.exec() != QDialog::Accepted) {
                    backToQuestion = true;
                    break;
                }
            }
            if (backToQuestion)
                continue;
        } else {
            return 0;
        }

        // O: open the card.
        uint32_t session = 0;
        const QByteArray name = descriptor.toLatin1();
        // A null fc gives VI_ERROR_INV_PARAMETER, which takes the error path below.
        const int32_t status = fc ? fc->init(name.constData(), fcNumbers, 1, 1, &session)
                                  : int32_t(VI_ERROR_INV_PARAMETER);
        // Only status 0 counts as opened; any other status, warnings included, is handled as a
        // failure.
        if (status == 0) {
            vi = session;
            return 1;
        }
        // A warning comes with an open card; unless it is closed, no later
        // attempt could have it.
        if (session != 0 && fc)
            fc->close(session);
        // Uses fc's own message first; when that is empty, uses the library's status text, read
        // into a buffer with a spare terminating byte.
        QString error = fc ? fc->errorMessage(status) : QString();
        if (error.isEmpty()) {
            char text[VK5927_STATUS_BUFLEN + 1] = {};
            vk5927_statusText(status, text);
            text[VK5927_STATUS_BUFLEN] = 0;
            error = QString::fromLatin1(text);
        }
        const QString message =
            (fcCount > 1 ? QStringLiteral("At least one selected %1 Function Card is "
                                          "unavailable.\nError: %2")
                         : QStringLiteral("Selected %1 Function Card is unavailable.\nError: %2"))
                .arg(modelText(), error);
        // Try Again goes back to the first question; Cancel or closing the box ends with 0.
        if (ask(message, {QStringLiteral("Try Again"), QStringLiteral("Cancel")}) != 0)
            return 0;
    }
}

// Returns an empty string when every row has a descriptor and a nonzero FC number. For example, a
// single row with FC number 0 gets the singular message, and several rows get the plural one.
QString vk5927fp_fcSelect::addressEntryProblem(const QStringList &descriptors,
                                               const QList<int> &fcNumbers)
{
    if (descriptors.isEmpty() || fcNumbers.isEmpty() || descriptors.size() != fcNumbers.size())
        return QStringLiteral(
            "Please enter at least one resource descriptor and select the Function Card number.");
    for (int i = 0; i < descriptors.size(); ++i) {
        if (descriptors[i].isEmpty() || fcNumbers[i] == 0)
            return descriptors.size() == 1
                       ? QStringLiteral("Please enter the resource descriptor and select the "
                                        "Function Card number.")
                       : QStringLiteral("Please enter the resource descriptors and select the "
                                        "Function Card numbers.");
    }
    return QString();
}
